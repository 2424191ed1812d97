'use strict';
// Message keys in the form the app itself makes: eight base-64 digits of the time in
// milliseconds, most significant first, then twelve more digits. Keys sort by time, which the
// stand-in relies on to answer "messages after this one".
const crypto = require('crypto');

const DIGITS = '-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz';

function timePart(ms) {
    let rest = Math.floor(ms);
    let out = '';
    for (let i = 0; i < 8; i += 1) {
        out = DIGITS[rest % 64] + out;
        rest = Math.floor(rest / 64);
    }
    return out;
}

// A key for seeded data: the tail is derived from `serial`, so the seed is the same every run.
function pushIdAt(ms, serial) {
    let rest = serial;
    let tail = '';
    for (let i = 0; i < 12; i += 1) {
        tail = DIGITS[rest % 64] + tail;
        rest = Math.floor(rest / 64);
    }
    return timePart(ms) + tail;
}

function newPushId(ms = Date.now()) {
    const bytes = crypto.randomBytes(12);
    let tail = '';
    for (const b of bytes) tail += DIGITS[b % 64];
    return timePart(ms) + tail;
}

module.exports = { pushIdAt, newPushId };
