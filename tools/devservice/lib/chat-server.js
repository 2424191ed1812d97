'use strict';
// The chat server: the presence heartbeat over plain HTTP and the live data over Socket.IO.
// Every request arrives as an event "operator/<name>" with an acknowledgement; changes reach
// the operators as server events.
const { Server } = require('socket.io');
const { sendJson } = require('./http-util');
const { redactQuery } = require('./recorder');

function isMap(value) {
    return value !== null && typeof value === 'object' && !Array.isArray(value);
}

function createChatServer({ httpServer, state, recorder, control = {}, pingIntervalMs = 25000, pingTimeoutMs = 20000 }) {
    function setOnline(req, res) {
        const url = new URL(req.url, 'http://stand-in');
        const key = url.searchParams.get('key');
        const serviceId = url.searchParams.get('serviceId');
        const accountId = url.searchParams.get('accountId');
        let status;
        const errors = {};
        if (!key || !state.users[key] || state.users[key].role !== 'operator') errors.key = ['The key must name an operator.'];
        if (!/^\d+$/.test(serviceId || '')) errors.serviceId = ['The service id must be an integer.'];
        if (!/^\d+$/.test(accountId || '')) errors.accountId = ['The account id must be an integer.'];
        if (Object.keys(errors).length) {
            status = 422;
            sendJson(res, 422, { message: 'The given data was invalid.', errors });
        } else {
            status = 200;
            state.users[key].lastActiveAt = Date.now();
            sendJson(res, 200, { success: true, key, online: true });
        }
        recorder.http({ server: 'chat', method: req.method, path: url.pathname, query: redactQuery(url.searchParams), auth: req.headers.authorization ? 'present' : 'none', status });
    }

    // Plain HTTP on the chat server's port; Socket.IO takes its own path before this runs.
    httpServer.on('request', (req, res) => {
        if (req.url.startsWith('/socket.io')) return;
        const url = new URL(req.url, 'http://stand-in');
        if (req.method === 'GET' && url.pathname === '/operator/setOnline') {
            setOnline(req, res);
            return;
        }
        recorder.http({ server: 'chat', method: req.method, path: url.pathname, query: [], auth: 'none', status: 404 });
        sendJson(res, 404, { message: 'Not found.' });
    });

    const io = new Server(httpServer, { path: '/socket.io', serveClient: false, cors: { origin: false }, pingInterval: pingIntervalMs, pingTimeout: pingTimeoutMs });

    // The socket signs in with the access token in the "authorization" header, without prefix.
    io.use((socket, next) => {
        const token = socket.handshake.headers.authorization;
        // control.refuseSocket: the chat server refuses every connection while the REST API
        // still accepts the token (a chat server that lost its own session store, say).
        const valid = typeof token === 'string' && Boolean(state.session(token)) && !control.refuseSocket;
        recorder.socket({ direction: 'connect', auth: token ? (valid ? 'valid' : 'invalid') : 'none', transport: socket.conn.transport.name, accepted: valid });
        if (!valid) {
            next(new Error('unauthorized'));
            return;
        }
        socket.data.session = state.session(token);
        next();
    });

    function emit(name, payload, room) {
        recorder.socket({ direction: 'out', event: name, room, key: payload && (payload.key || payload.chatKey || payload.apiVisitorId || payload.fastMessageId) });
        if (room) io.to(`chat:${room}`).emit(name, payload);
        else io.emit(name, payload);
    }

    // Request handlers: (data, socket) → the acknowledgement's payload (undefined acks with nothing).
    const requests = {
        getAllUsers: () => state.allUsers(),
        getAllUserKeys: () => state.allUserKeys(),
        getQuickAnswers: () => state.quickAnswers(),
        getAllChats: () => state.allChats(),
        getAllVisitors: () => state.allVisitors(),
        getAllVisitorsKeys: () => state.allVisitorKeys(),
        getChatMessages: (data) => state.chatMessages(data.chatKey, data.lastMessageId || undefined),
        connectToChat: (data) => state.connectToChat(data.chatKey, data.userKey),
        disconnectFromChat: (data) => state.disconnectFromChat(data.chatKey, data.userKey),
        joinChatChannel: (data, socket) => {
            if (!state.chats[data.chatKey]) return false;
            socket.join(`chat:${data.chatKey}`);
            return true;
        },
        leaveChatChannel: (data, socket) => {
            socket.leave(`chat:${data.chatKey}`);
            return true;
        },
        message: (data) => state.addMessage(data.chatKey, data.data),
        updateMessage: (data) => state.updateMessage(data.chatKey, data.messageKey, data.data),
        updateChat: (data) => state.updateChat(data.chatKey, data.data),
        updateUser: (data) => state.updateUser(data),
        printing: (data, socket) => {
            const payload = state.printing(data.chatKey, data.data);
            if (!payload) return false;
            recorder.socket({ direction: 'out', event: 'chat.printing', key: data.chatKey });
            socket.broadcast.emit('chat.printing', payload);
            return true;
        },
    };
    // The loads answer with a map; the other requests acknowledge with {success}.
    const loads = new Set(['getAllUsers', 'getAllUserKeys', 'getQuickAnswers', 'getAllChats', 'getAllVisitors', 'getAllVisitorsKeys', 'getChatMessages']);

    io.on('connection', (socket) => {
        socket.onAny((event, ...args) => {
            const ack = typeof args[args.length - 1] === 'function' ? args.pop() : undefined;
            const data = args.length ? args[0] : undefined;
            const name = event.startsWith('operator/') ? event.slice('operator/'.length) : undefined;
            const handler = name && Object.prototype.hasOwnProperty.call(requests, name) ? requests[name] : undefined;
            let answer;
            let ok = false;
            if (handler && (loads.has(name) && name !== 'getChatMessages' ? true : isMap(data))) {
                try {
                    answer = handler(data || {}, socket);
                    ok = loads.has(name) || answer === true;
                } catch (e) {
                    console.error('devservice: socket request failed:', e && e.stack ? e.stack : e);
                }
            }
            const reply = loads.has(name) && ok ? answer : { success: ok };
            recorder.socket({
                direction: 'in', event, data, acked: Boolean(ack), ok,
                entries: loads.has(name) && ok && isMap(answer) ? Object.keys(answer).length : undefined,
            });
            if (ack) ack(reply);
        });
        socket.on('disconnect', (reason) => recorder.socket({ direction: 'disconnect', reason }));
    });

    return { io, emit };
}

module.exports = { createChatServer };
