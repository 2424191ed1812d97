#!/usr/bin/env node
// A chat server for the tests, on the real socket.io server.
//
//   node chat-server.js [--port N] [--token T] [--fixtures FILE]
//                       [--ping-interval MS] [--ping-timeout MS]
//
// Listens on N (0: a free port) and prints {"listening": port} as its first line on stdout.
// A connection must carry the header "authorization: T", else it is refused with a connect
// error. Every "operator/<name>" request is acknowledged with fixtures[name] (for
// "getChatMessages", fixtures.getChatMessages[chatKey]); "joinChatChannel"/"leaveChatChannel"
// join and leave the room of the chat, and "message" is echoed to that room as
// "message.created" with a server id, as the service does.
//
// Control: one JSON command per line on stdin, {"id", "cmd", ...}; each gets one line
// {"id", "result"} or {"id", "error"} on stdout. Commands:
//   frames       the raw text frames received ("42[...]"), in order
//   events       [{sid, event, args}] of every request received
//   connections  [{sid, authorization, refused}] of every connection attempt
//   pongs        number of pong packets received
//   clear        forgets the records above
//   fixture      {name, value}: the answer to "operator/<name>" from now on
//   hold         {event}: keep the acknowledgements of that request until "release"
//   release      {event, reverse}: send the kept ones (in reverse order when asked)
//   emit         {event, payload, room}: emits to every client (or to a room)
//   drop         closes every transport without a Socket.IO disconnect (a lost link)
//   disconnect   disconnects every client from the server side ("41")
//   clients      number of connected clients
//   token        {token}: the token that connections must carry from now on (a revoked or
//                changed token is refused with "unauthorized")
//   generate     {users, chats}: fills the user, user-key and chat answers with that many
//                made-up operators, visitors and chats (for benchmarks; their answers are
//                encoded once, as a server with the answers at hand would send them)
'use strict';

const http = require('http');
const fs = require('fs');
const readline = require('readline');
const { Server } = require('socket.io');
const parser = require('socket.io-parser');

function option(name, fallback) {
    const at = process.argv.indexOf('--' + name);
    return at > 0 && at + 1 < process.argv.length ? process.argv[at + 1] : fallback;
}

let token = option('token', 'test-token');
let fixtures = {};
const fixturesFile = option('fixtures', '');
if (fixturesFile) fixtures = JSON.parse(fs.readFileSync(fixturesFile, 'utf8'));

const frames = [];
const events = [];
const connections = [];
let pongs = 0;
const held = new Map();
let nextMessageId = 1;

// The generated answers (thousands of records, for benchmarks) are encoded once: a benchmark
// times the client, and encoding a megabyte of unchanged records on every request would time
// node instead. The bytes on the wire are the same as the default encoder's.
const encoded = new WeakMap();
class Encoder extends parser.Encoder {
    encode(packet) {
        const answer = packet.data && packet.data.length === 1 ? encoded.get(packet.data[0]) : undefined;
        if (packet.type !== parser.PacketType.ACK || answer === undefined) return super.encode(packet);
        const namespace = packet.nsp && packet.nsp !== '/' ? packet.nsp + ',' : '';
        return [`${packet.type}${namespace}${packet.id}[${answer}]`];
    }
}

const httpServer = http.createServer();
const io = new Server(httpServer, {
    parser: { Encoder, Decoder: parser.Decoder },
    transports: ['websocket'],
    pingInterval: Number(option('ping-interval', 25000)),
    pingTimeout: Number(option('ping-timeout', 20000)),
    maxHttpBufferSize: 1e8,
});

io.engine.on('connection', (conn) => {
    conn.on('packet', (packet) => {
        if (packet.type === 'message' && typeof packet.data === 'string') frames.push('4' + packet.data);
        else if (packet.type === 'pong') pongs += 1;
    });
});

io.use((socket, next) => {
    const authorization = socket.handshake.headers.authorization;
    const refused = authorization !== token;
    connections.push({ sid: socket.id, authorization: authorization ?? null, refused });
    next(refused ? new Error('unauthorized') : undefined);
});

function answerFor(name, data) {
    if (name === 'getChatMessages') {
        const perChat = fixtures.getChatMessages || {};
        return perChat[data && data.chatKey] || {};
    }
    return fixtures[name];
}

io.on('connection', (socket) => {
    socket.onAny((event, ...args) => {
        const ack = typeof args[args.length - 1] === 'function' ? args.pop() : null;
        events.push({ sid: socket.id, event, args });
        if (!event.startsWith('operator/')) return;
        const name = event.slice('operator/'.length);
        const data = args[0];
        if (name === 'joinChatChannel') socket.join(data.chatKey);
        if (name === 'leaveChatChannel') socket.leave(data.chatKey);
        const answer = answerFor(name, data);
        const reply = () => (answer === undefined ? ack && ack() : ack && ack(answer));
        if (held.has(event)) held.get(event).push(reply);
        else reply();
        if (name === 'message') {
            const copy = Object.assign({}, data.data, { id: nextMessageId++, chatKey: data.chatKey });
            io.to(data.chatKey).emit('message.created', copy);
        }
    });
});

const commands = {
    frames: () => frames,
    events: () => events,
    connections: () => connections,
    pongs: () => pongs,
    clear: () => {
        frames.length = 0;
        events.length = 0;
        connections.length = 0;
        pongs = 0;
    },
    fixture: ({ name, value }) => {
        fixtures[name] = value;
    },
    hold: ({ event }) => {
        held.set(event, held.get(event) || []);
    },
    release: ({ event, reverse }) => {
        const replies = held.get(event) || [];
        held.delete(event);
        (reverse ? replies.reverse() : replies).forEach((reply) => reply());
        return replies.length;
    },
    emit: ({ event, payload, room }) => {
        (room ? io.to(room) : io).emit(event, payload);
    },
    drop: () => {
        for (const socket of io.sockets.sockets.values()) socket.conn.close();
    },
    disconnect: () => {
        io.disconnectSockets(true);
    },
    clients: () => io.sockets.sockets.size,
    token: ({ token: accepted }) => {
        token = accepted;
    },
    generate: ({ users, chats }) => {
        const all = {};
        const keys = {};
        for (let i = 0; i < users; i++) {
            const key = 'u' + i;
            const visitor = i % 2 === 1;
            all[key] = { key, apiId: i, role: visitor ? 'visitor' : 'operator', name: 'User ' + i, online: i % 3 !== 0 };
            if (!visitor) keys[key] = true;
        }
        const list = {};
        for (let i = 0; i < chats; i++) {
            const key = 'c' + i;
            list[key] = {
                key, siteId: 1, apiId: 100000 + i, widgetId: 7, visitor: 'u' + ((2 * i + 1) % users),
                status: 'work', operators: i % 4 === 0 ? [] : ['u' + ((2 * i) % users)],
                createdAt: 1700000000000 + i, unreadCount: i % 5, messagesCount: 10,
                lastMessage: { key: 'm' + i, sender: 'u1', sentAt: 1700000000000 + i, status: 'sent', text: 'hello', type: 'text' },
            };
        }
        fixtures.getAllUsers = all;
        fixtures.getAllUserKeys = { 7: keys };
        fixtures.getAllChats = list;
        for (const name of ['getAllUsers', 'getAllUserKeys', 'getAllChats'])
            encoded.set(fixtures[name], JSON.stringify(fixtures[name]));
        fixtures.getQuickAnswers = fixtures.getQuickAnswers || {};
    },
};

function reply(line) {
    process.stdout.write(JSON.stringify(line) + '\n');
}

readline.createInterface({ input: process.stdin }).on('line', (line) => {
    let request;
    try {
        request = JSON.parse(line);
    } catch (error) {
        reply({ error: 'bad command line' });
        return;
    }
    const command = commands[request.cmd];
    if (!command) {
        reply({ id: request.id, error: 'unknown command ' + request.cmd });
        return;
    }
    try {
        const result = command(request);
        reply({ id: request.id, result: result === undefined ? null : result });
    } catch (error) {
        reply({ id: request.id, error: String(error) });
    }
});

// The test that started us owns our life: when it goes, so do we.
process.stdin.on('end', () => process.exit(0));

httpServer.listen(Number(option('port', 0)), '127.0.0.1', () => {
    reply({ listening: httpServer.address().port });
});
