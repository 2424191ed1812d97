'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const http = require('node:http');
const { DEMO, start, call, signIn } = require('../testing/helpers');
const { DEMO_LOGINS, CLOUD_ACCOUNT } = require('../seed');

const CLOUD = DEMO_LOGINS.find((l) => l.email === 'cloud@parlora.test');
const BASE = `/services/${CLOUD_ACCOUNT.serviceId}/accounts/${CLOUD_ACCOUNT.accountId}`;

// Opens an event stream and collects its events until `until(events)` holds.
function stream(url, until) {
    return new Promise((resolve, reject) => {
        const req = http.get(url, { headers: { accept: 'text/event-stream' } }, (res) => {
            if (res.statusCode !== 200) {
                res.resume();
                resolve({ status: res.statusCode, events: [] });
                return;
            }
            const events = [];
            let buffer = '';
            res.setEncoding('utf8');
            res.on('data', (chunk) => {
                buffer += chunk;
                let end;
                while ((end = buffer.indexOf('\n\n')) >= 0) {
                    const block = buffer.slice(0, end);
                    buffer = buffer.slice(end + 2);
                    const event = /^event: (.*)$/m.exec(block)[1];
                    const data = JSON.parse(/^data: (.*)$/m.exec(block)[1]);
                    events.push({ event, data });
                }
                if (until(events)) {
                    req.destroy();
                    resolve({ status: 200, events });
                }
            });
        });
        req.on('error', reject);
    });
}

test('realtime database of the cloud account', async (t) => {
    const service = await start();
    t.after(() => service.close());
    const db = service.urls.db;
    const exchange = async (token) => call(db, 'POST', '/identitytoolkit.googleapis.com/v1/accounts:signInWithCustomToken?key=k',
        { body: { token, returnSecureToken: true } });

    await t.test('only a cloud operator\'s access token signs in', async () => {
        const chatServerToken = await signIn(service, DEMO);
        const refused = await exchange(chatServerToken);
        assert.equal(refused.status, 400);
        assert.equal(refused.body.error.message, 'INVALID_CUSTOM_TOKEN');
        const me = await call(service.urls.api, 'GET', '/api/auth/me', { token: await signIn(service, CLOUD) });
        assert.equal(me.body.user.account.use_local_base, false);
        assert.equal(me.body.service.id, CLOUD_ACCOUNT.serviceId);
        assert.deepEqual(me.body.users.map((u) => u.id), [103]);
    });

    const accepted = await exchange(await signIn(service, CLOUD));
    const { idToken, refreshToken } = accepted.body;
    const path = (p, query = '') => `${BASE}/${p}.json?auth=${idToken}${query}`;

    await t.test('sign-in and refresh answer tokens in their own spellings', async () => {
        assert.equal(accepted.status, 200);
        assert.equal(accepted.body.expiresIn, '3600');
        const refreshed = await call(db, 'POST', '/securetoken.googleapis.com/v1/token?key=k', {
            body: `grant_type=refresh_token&refresh_token=${refreshToken}`, headers: { 'content-type': 'application/x-www-form-urlencoded' },
        });
        assert.equal(refreshed.status, 200);
        assert.equal(typeof refreshed.body.id_token, 'string');
        assert.equal(refreshed.body.expires_in, '3600');
    });

    await t.test('the subtree holds the same data as the chat server', async () => {
        const chats = await call(db, 'GET', path('chats'));
        assert.deepEqual(Object.keys(chats.body).sort(), Object.keys(service.state.chats).sort());
        assert.deepEqual(chats.body['chat-my-active'].operators, ['op-anna']);
        const last = await call(db, 'GET', path('chat-messages/chat-my-active', '&orderBy=%22%24key%22&limitToLast=1'));
        assert.equal(Object.keys(last.body).length, 1);
        assert.equal((await call(db, 'GET', `${BASE}/chats.json`)).status, 401);
    });

    await t.test('writes: silent, server time, conditional', async () => {
        const before = Date.now();
        const put = await call(db, 'PUT', path('chats/chat-waiting/startedAt', '&print=silent'), { body: { '.sv': 'timestamp' } });
        assert.equal(put.status, 204);
        assert.ok((await call(db, 'GET', path('chats/chat-waiting/startedAt'))).body >= before);

        const read = await call(db, 'GET', path('chats/chat-waiting/operators'), { headers: { 'x-firebase-etag': 'true' } });
        const etag = read.headers.get('etag');
        assert.ok(etag);
        const first = await call(db, 'PUT', path('chats/chat-waiting/operators', '&print=silent'), { body: ['op-anna'], headers: { 'if-match': etag } });
        assert.equal(first.status, 204);
        const stale = await call(db, 'PUT', path('chats/chat-waiting/operators', '&print=silent'), { body: ['op-boris'], headers: { 'if-match': etag } });
        assert.equal(stale.status, 412);
        assert.deepEqual(stale.body, ['op-anna']);
    });

    await t.test('a stream starts with the place and follows writes and the visitor', async () => {
        const url = `${db}${path('chats')}`;
        const collected = stream(url, (events) => events.length >= 3);
        await new Promise((resolve) => setTimeout(resolve, 50));
        await call(db, 'PATCH', path('chats/chat-lost', '&print=silent'), { body: { 'lastMessage/status': 'read', unreadCount: 0 } });
        await call(service.urls.control, 'POST', '/__control/db/visitor/write', { body: { chatKey: 'chat-my-active', text: 'hi' } });
        const { events } = await collected;
        assert.equal(events[0].event, 'put');
        assert.equal(events[0].data.path, '/');
        assert.deepEqual(events[1], { event: 'patch', data: { path: '/chat-lost', data: { 'lastMessage/status': 'read', unreadCount: 0 } } });
        assert.equal(events[2].event, 'patch');
        assert.equal(events[2].data.path, '/chat-my-active');
        assert.equal(events[2].data.data.lastMessage.text, 'hi');
        const chat = (await call(service.urls.control, 'GET', '/__control/db?path=chats/chat-my-active')).body;
        assert.equal(chat.lastMessage.text, 'hi');
        assert.equal(chat.unreadCount, 3);
    });

    await t.test('the recording names the sign-in behind each call, never a token', async () => {
        const recorded = (await call(service.urls.control, 'GET', '/__control/requests')).body.filter((e) => e.server === 'db');
        const streams = recorded.filter((e) => e.stream);
        assert.ok(streams.length > 0);
        assert.ok(streams.every((e) => e.auth.valid && e.auth.signIn === 1));
        assert.ok(!JSON.stringify(recorded).includes(idToken));
        assert.ok(!JSON.stringify(recorded).includes(refreshToken));
    });
});
