'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { start, call, signIn, connect, request, nextEvent } = require('../testing/helpers');

const CHAT_STATUSES = ['work', 'lost', 'ended', 'auto_ended'];
const MESSAGE_TYPES = ['text', 'joined', 'left', 'invitation', 'file', 'image', 'audio', 'system', 'crm'];
const SUB_TYPES = ['introduction', 'rating', 'auto_end', 'close_chat', 'close_lost_chat', 'not_require_answer', 'close_window',
    'open_window', 'start_download', 'auto_reply', 'visitor_blocked', 'visitor_unblocked', 'pay_link', 'text'];

const isInt = (v) => Number.isInteger(v);
const isText = (v) => typeof v === 'string';
const optional = (check) => (v) => v === undefined || v === null || check(v);

// The fields the app's readers require, with their kinds: a record that breaks one of these
// would be skipped by the app, and the demo would silently lose it.
const SHAPES = {
    chat: {
        siteId: isInt, apiId: isInt, widgetId: isInt, visitor: isText, status: (v) => CHAT_STATUSES.includes(v),
        operators: optional((v) => Array.isArray(v) && v.every(isText)), createdAt: optional(isInt),
        unreadCount: isInt, messagesCount: isInt, noAnswerRequired: (v) => typeof v === 'boolean',
        lastMessage: optional((v) => isText(v.sender) && MESSAGE_TYPES.includes(v.type)),
        userToNotification: optional((v) => Object.values(v).every((b) => typeof b === 'boolean')),
    },
    message: {
        type: (v) => MESSAGE_TYPES.includes(v), subType: optional((v) => SUB_TYPES.includes(v)), sender: isText,
        sentAt: optional(isInt), size: optional((v) => isInt(v) || /^\d+$/.test(v)),
        attributes: optional((v) => typeof v === 'object' && !Array.isArray(v)),
    },
    user: { role: (v) => ['operator', 'robot', 'visitor'].includes(v), online: (v) => typeof v === 'boolean', name: isText },
    visitor: {
        apiVisitId: isInt, apiVisitorId: isInt, autoInvite: (v) => typeof v === 'boolean', chatKey: isText, chatWidgetId: isInt,
        'chatСreated': (v) => typeof v === 'boolean', color: isText, currentUrl: isText, hits: isInt, ip: isText, location: isText,
        name: isText, email: isText, online: (v) => typeof v === 'boolean', phone: isText, photo: isText, said: (v) => typeof v === 'boolean',
        params: optional((v) => v.every((p) => isText(p.key) && isText(p.title) && isText(p.value))),
    },
    quickAnswer: { key: isInt, type: (v) => ['site', 'account', 'user'].includes(v), text: isText },
};

function assertShape(kind, record, label) {
    for (const [field, check] of Object.entries(SHAPES[kind])) {
        assert.ok(check(record[field]), `${label}: ${kind} field ${field} = ${JSON.stringify(record[field])}`);
    }
}

test('chat server of the stand-in', async (t) => {
    const service = await start();
    t.after(() => service.close());
    const token = await signIn(service);
    const sockets = [];
    t.after(() => sockets.forEach((s) => s.close()));
    const open = async (tok = token) => {
        const s = await connect(service, tok);
        sockets.push(s);
        return s;
    };

    await t.test('the socket needs the access token in its authorization header', async () => {
        await assert.rejects(connect(service, undefined), /unauthorized/);
        await assert.rejects(connect(service, 'wrong'), /unauthorized/);
        await assert.rejects(connect(service, `Bearer ${token}`), /unauthorized/);
        const socket = await open();
        assert.ok(socket.connected);
        const log = (await call(service.urls.control, 'GET', '/__control/requests')).body;
        const connects = log.filter((e) => e.direction === 'connect');
        assert.deepEqual(connects.map((e) => e.auth), ['none', 'invalid', 'invalid', 'valid']);
        assert.ok(connects.every((e) => e.transport === 'websocket'));
        assert.ok(!JSON.stringify(log).includes(token));
    });

    await t.test('the loads answer through the acknowledgement with records the app can read', async () => {
        const socket = await open();
        const [users, userKeys, quick, chats, visitors, visitorKeys] = await Promise.all([
            request(socket, 'getAllUsers'), request(socket, 'getAllUserKeys'), request(socket, 'getQuickAnswers'),
            request(socket, 'getAllChats'), request(socket, 'getAllVisitors'), request(socket, 'getAllVisitorsKeys'),
        ]);
        for (const [key, user] of Object.entries(users)) assertShape('user', user, key);
        for (const [key, chat] of Object.entries(chats)) {
            assertShape('chat', chat, key);
            assert.ok(users[chat.visitor], `${key}: visitor ${chat.visitor} is a user`);
            for (const op of chat.operators) assert.equal(users[op].role, 'operator');
        }
        for (const [key, visitor] of Object.entries(visitors)) {
            assertShape('visitor', visitor, key);
            assert.ok(!('chatCreated' in visitor), 'the chat-created key is spelt with the Cyrillic Es');
        }
        for (const [id, reply] of Object.entries(quick)) {
            assertShape('quickAnswer', reply, id);
            assert.equal(String(reply.key), id);
        }
        assert.deepEqual(Object.keys(userKeys), ['11', '12', '13']);
        assert.deepEqual(Object.keys(visitorKeys).sort(), Object.keys(visitors).sort());
        const statuses = new Set(Object.values(chats).map((c) => c.status));
        assert.deepEqual([...statuses].sort(), [...CHAT_STATUSES].sort());

        const kinds = new Set();
        for (const key of Object.keys(chats)) {
            const messages = await request(socket, 'getChatMessages', { chatKey: key, lastMessageId: null });
            for (const [mk, m] of Object.entries(messages)) {
                assertShape('message', m, `${key}/${mk}`);
                assert.equal(m.key, mk);
                kinds.add(m.type);
            }
            assert.equal(Object.keys(messages).length, chats[key].messagesCount, `${key} messagesCount`);
        }
        assert.deepEqual([...kinds].sort(), [...MESSAGE_TYPES].sort(), 'messages of every kind');
    });

    await t.test('getChatMessages after a message key answers only the newer ones', async () => {
        const socket = await open();
        const all = Object.keys(await request(socket, 'getChatMessages', { chatKey: 'chat-my-active', lastMessageId: null }));
        const newer = Object.keys(await request(socket, 'getChatMessages', { chatKey: 'chat-my-active', lastMessageId: all[6] }));
        assert.deepEqual(newer, all.slice(7));
    });

    await t.test('a message reaches the sockets in the chat channel, the chat change reaches all', async () => {
        const inside = await open();
        const outside = await open();
        assert.deepEqual(await request(inside, 'joinChatChannel', { chatKey: 'chat-waiting' }), { success: true });
        let leaked = false;
        outside.on('message.created', () => { leaked = true; });
        const created = nextEvent(inside, 'message.created');
        const updated = nextEvent(outside, 'chat.updated', (p) => p.key === 'chat-waiting');
        const data = { key: '-Zzzzzzz000000000001', type: 'text', sender: 'op-anna', status: 'sent', text: 'Hello, Oleg', sentAt: Date.now() };
        assert.deepEqual(await request(inside, 'message', { chatKey: 'chat-waiting', data }), { success: true });
        const message = await created;
        assert.equal(message.chatKey, 'chat-waiting');
        assert.equal(message.key, data.key);
        assert.equal(message.text, 'Hello, Oleg');
        const change = await updated;
        assert.equal(change.lastMessage.key, data.key);
        assert.equal(change.messagesCount, 3);
        await request(outside, 'getAllUsers'); // a round trip, so a leaked event would have arrived
        assert.equal(leaked, false);
    });

    await t.test('joining, reading and leaving change the chat for every operator', async () => {
        const socket = await open();
        const watcher = await open();
        let change = nextEvent(watcher, 'chat.updated', (p) => p.key === 'chat-lost' && p.operators);
        assert.deepEqual(await request(socket, 'connectToChat', { chatKey: 'chat-lost', userKey: 'op-anna' }), { success: true });
        assert.deepEqual((await change).operators, ['op-anna']);

        const messages = await request(socket, 'getChatMessages', { chatKey: 'chat-lost', lastMessageId: null });
        const unread = Object.values(messages).filter((m) => m.status === 'delivered').map((m) => m.key);
        assert.equal(unread.length, 2);
        change = nextEvent(watcher, 'chat.updated', (p) => p.key === 'chat-lost' && p.unreadCount === 0);
        await Promise.all(unread.map((key) => request(socket, 'updateMessage', { chatKey: 'chat-lost', messageKey: key, data: { status: 'read' } })));
        await change;

        change = nextEvent(watcher, 'chat.updated', (p) => p.key === 'chat-lost' && p.status === 'ended');
        await request(socket, 'updateChat', { chatKey: 'chat-lost', data: { status: 'ended', noAnswerRequired: true } });
        assert.equal((await change).noAnswerRequired, true);

        change = nextEvent(watcher, 'chat.updated', (p) => p.key === 'chat-lost' && p.operators);
        await request(socket, 'disconnectFromChat', { chatKey: 'chat-lost', userKey: 'op-anna' });
        assert.deepEqual((await change).operators, []);
    });

    await t.test('typing goes to the other operators, status changes to everyone', async () => {
        const typist = await open();
        const other = await open();
        const typing = nextEvent(other, 'chat.printing');
        await request(typist, 'printing', { chatKey: 'chat-my-active', data: { type: 'text', message: 'Hel', userKey: 'op-anna' } });
        assert.deepEqual(await typing, { chatKey: 'chat-my-active', userKey: 'op-anna', type: 'text', message: 'Hel' });

        const user = nextEvent(other, 'user.updated', (u) => u.key === 'op-anna');
        await request(typist, 'updateUser', { online: false, lastActiveAt: 5, serviceId: 1, accountId: 7, key: 'op-anna' });
        const updated = await user;
        assert.equal(updated.online, false);
        assert.equal(updated.role, 'operator');
        assert.equal(updated.serviceId, undefined);
    });

    await t.test('a malformed or unknown request is acknowledged as failed', async () => {
        const socket = await open();
        assert.deepEqual(await request(socket, 'message', 'not a map'), { success: false });
        assert.deepEqual(await request(socket, 'connectToChat', { chatKey: 'no-such-chat', userKey: 'op-anna' }), { success: false });
        assert.deepEqual(await request(socket, 'somethingElse', {}), { success: false });
        assert.deepEqual(await request(socket, 'getChatMessages'), { success: false });
    });

    await t.test('the control interface pushes server events and visitor messages', async () => {
        const socket = await open();
        const pushed = nextEvent(socket, 'chat.deleted');
        await call(service.urls.control, 'POST', '/__control/emit', { body: { event: 'chat.deleted', payload: { key: 'chat-ended' } } });
        assert.deepEqual(await pushed, { key: 'chat-ended' });

        await request(socket, 'joinChatChannel', { chatKey: 'chat-telegram' });
        const message = nextEvent(socket, 'message.created');
        const change = nextEvent(socket, 'chat.updated', (p) => p.key === 'chat-telegram');
        const res = await call(service.urls.control, 'POST', '/__control/visitor/write', { body: { chatKey: 'chat-telegram', text: 'Still there?' } });
        assert.equal(res.status, 200);
        assert.equal((await message).sender, 'visitor-506');
        assert.equal((await change).unreadCount, 2);
    });

    await t.test('a simulated visitor arrives with a chat every fifth step', async () => {
        const socket = await open();
        const visitor = nextEvent(socket, 'visitor.created');
        const chat = nextEvent(socket, 'chat.created');
        let step;
        for (let i = 0; i < 5; i += 1) step = (await call(service.urls.control, 'POST', '/__control/visitor/step')).body;
        assertShape('visitor', await visitor, 'arrived visitor');
        const created = await chat;
        assertShape('chat', created, 'new chat');
        assert.equal(created.key, step.chatKey);
    });

    await t.test('a browsing visitor arrives and leaves on request', async () => {
        const socket = await open();
        const arrived = nextEvent(socket, 'visitor.created');
        const answer = await call(service.urls.control, 'POST', '/__control/visitor/arrive', { body: { id: 777, name: 'Browsing guest', widgetId: 12 } });
        assert.equal(answer.status, 200);
        const visitor = await arrived;
        assertShape('visitor', visitor, 'browsing visitor');
        assert.equal(visitor.apiVisitorId, 777);
        assert.equal(visitor.chatWidgetId, 12);
        assert.equal(visitor.name, 'Browsing guest');
        assert.equal(visitor.said, false);
        assert.equal((await call(service.urls.control, 'POST', '/__control/visitor/arrive', { body: { id: 777 } })).status, 422);
        const left = nextEvent(socket, 'visitor.deleted');
        assert.equal((await call(service.urls.control, 'POST', '/__control/visitor/leave', { body: { id: 777 } })).status, 200);
        assert.equal((await left).apiVisitorId, 777);
        assert.equal((await call(service.urls.control, 'POST', '/__control/visitor/leave', { body: { id: 777 } })).status, 404);
    });

    await t.test('the presence heartbeat checks its query and needs no token', async () => {
        const cases = [
            ['?key=op-anna&serviceId=1&accountId=7', 200],
            ['?key=visitor-501&serviceId=1&accountId=7', 422],
            ['?key=op-anna&serviceId=x&accountId=7', 422],
            ['', 422],
        ];
        for (const [query, status] of cases) {
            const res = await call(service.urls.chat, 'GET', `/operator/setOnline${query}`);
            assert.equal(res.status, status, query);
        }
    });
});
