'use strict';
// Pictures for the CDN addresses of the demo data: a 64 × 64 PNG, a light disc on a colour
// chosen from the address, so different avatars look different.
const zlib = require('zlib');

const SIZE = 64;
const cache = new Map();

function chunk(type, data) {
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
    const crc = Buffer.alloc(4);
    crc.writeUInt32BE(zlib.crc32(body));
    return Buffer.concat([length, body, crc]);
}

function png(name) {
    if (cache.has(name)) return cache.get(name);
    let hash = 0;
    for (const c of name) hash = (hash * 31 + c.charCodeAt(0)) >>> 0;
    const colour = [80 + (hash & 0x7f), 80 + ((hash >> 7) & 0x7f), 80 + ((hash >> 14) & 0x7f)];
    const rows = [];
    for (let y = 0; y < SIZE; y += 1) {
        const row = Buffer.alloc(1 + SIZE * 3);
        for (let x = 0; x < SIZE; x += 1) {
            const dx = x - SIZE / 2 + 0.5;
            const dy = y - SIZE / 2 + 0.5;
            const inside = dx * dx + dy * dy < (SIZE / 4) * (SIZE / 4);
            for (let c = 0; c < 3; c += 1) row[1 + x * 3 + c] = inside ? 240 : colour[c];
        }
        rows.push(row);
    }
    const header = Buffer.alloc(13);
    header.writeUInt32BE(SIZE, 0);
    header.writeUInt32BE(SIZE, 4);
    header[8] = 8; // bit depth
    header[9] = 2; // truecolour
    const file = Buffer.concat([
        Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
        chunk('IHDR', header),
        chunk('IDAT', zlib.deflateSync(Buffer.concat(rows))),
        chunk('IEND', Buffer.alloc(0)),
    ]);
    cache.set(name, file);
    return file;
}

module.exports = { png };
