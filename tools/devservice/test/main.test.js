'use strict';
// The command line that ./run relies on: one ready line with the chosen ports, the app's
// configuration file for them, a clean stop on SIGTERM, and a refusal of unknown options.
const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const MAIN = path.join(__dirname, '..', 'main.js');

function firstLine(child) {
    return new Promise((resolve, reject) => {
        let text = '';
        child.stdout.on('data', (chunk) => {
            text += chunk;
            const end = text.indexOf('\n');
            if (end !== -1) resolve(text.slice(0, end));
        });
        child.on('exit', (code) => reject(new Error(`exited with ${code} before the ready line`)));
    });
}

test('main.js prints its ports, writes the app configuration and stops on SIGTERM', async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'devservice-main-'));
    const config = path.join(dir, 'parlora.conf');
    const child = spawn(process.execPath, [MAIN, '--config-out', config, '--visitor-interval', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    try {
        const ready = JSON.parse(await firstLine(child));
        assert.equal(ready.ready, true);
        for (const port of Object.values(ready.ports)) assert.ok(Number.isInteger(port) && port > 0);
        assert.equal(new Set(Object.values(ready.ports)).size, 4, 'four distinct ports');

        const ini = fs.readFileSync(config, 'utf8');
        const value = (group, key) => new RegExp(`\\[${group}\\][^[]*?^${key}=(.*)$`, 'm').exec(ini)[1];
        assert.equal(value('api', 'base_url'), `http://127.0.0.1:${ready.ports.api}`);
        assert.equal(value('api', 'site_url'), `http://127.0.0.1:${ready.ports.api}`);
        assert.equal(value('chat_server', 'base_url'), `http://127.0.0.1:${ready.ports.chat}`);
        assert.equal(value('cdn', 'base_url'), `http://127.0.0.1:${ready.ports.api}/cdn`);
        assert.equal(value('cloud', 'database_url'), `http://127.0.0.1:${ready.ports.db}`);
        assert.equal(value('cloud', 'auth_emulator_host'), `127.0.0.1:${ready.ports.db}`);
        assert.ok(!ini.includes(String(ready.ports.control)), 'the app is never pointed at the control port');

        const res = await fetch(`${ready.urls.api}/api/auth/me`);
        assert.equal(res.status, 401);
    } finally {
        const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
        child.kill('SIGTERM');
        assert.deepEqual(await exited, { code: 0, signal: null });
        fs.rmSync(dir, { recursive: true, force: true });
    }
});

test('main.js refuses an unknown option or a port that is no number', async () => {
    for (const args of [['--port', '1'], ['--api-port', 'x'], ['--api-port'], ['--seed', 'huge']]) {
        const child = spawn(process.execPath, [MAIN, ...args], { stdio: 'ignore' });
        const code = await new Promise((resolve) => child.on('exit', resolve));
        assert.equal(code, 2, args.join(' '));
    }
});

test('main.js --seed large serves the large account: 2,000 live chats, 5,000 visitors', async () => {
    const child = spawn(process.execPath, [MAIN, '--seed', 'large', '--visitor-interval', '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    try {
        const ready = JSON.parse(await firstLine(child));
        const seed = await (await fetch(`${ready.urls.control}/__control/seed`)).json();
        assert.equal(seed.chatPlan.length, 2000);
        assert.equal(seed.onlineVisitors, 5000);
        const kinds = new Set(seed.chatPlan.map((c) => c.expect));
        for (const kind of ['my', 'my-tab', 'other', 'other-tab', 'lost']) assert.ok(kinds.has(kind), kind);
    } finally {
        const exited = new Promise((resolve) => child.on('exit', resolve));
        child.kill('SIGTERM');
        await exited;
    }
});

test('the large account is consistent: unread counts match unread visitor messages, chats match visitors', () => {
    const { buildSeed } = require('../seed');
    const seed = buildSeed(Date.now(), { large: true });
    for (const chat of Object.values(seed.chats).filter((c) => c.key.startsWith('chat-bulk-'))) {
        const messages = Object.values(seed.messages[chat.key]);
        const unread = messages.filter((m) => m.sender === chat.visitor && m.status !== 'read').length;
        assert.equal(chat.unreadCount, unread, chat.key);
        assert.equal(chat.messagesCount, messages.length, chat.key);
        assert.equal(chat.lastMessage.key, messages[messages.length - 1].key, chat.key);
        assert.ok(seed.users[chat.visitor], chat.key);
        const visitor = seed.visitors[String(seed.users[chat.visitor].apiVisitorId)];
        assert.equal(Boolean(visitor), seed.users[chat.visitor].online, chat.key);
        if (visitor) assert.equal(visitor.chatKey, chat.key);
    }
    assert.equal(Object.keys(seed.visitorKeys).length, Object.keys(seed.visitors).length);
});
