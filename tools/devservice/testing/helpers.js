'use strict';
// Shared set-up of the stand-in's tests: a fresh stand-in on free ports, an HTTP helper and a
// real Socket.IO client.
const { io } = require('socket.io-client');
const { startDevService } = require('../lib/service');
const { DEMO_LOGINS } = require('../seed');

const DEMO = DEMO_LOGINS[0];
const COLLEAGUE = DEMO_LOGINS[1];

async function start() {
    return startDevService({ visitorIntervalMs: 0 });
}

async function call(base, method, path, { token, body, headers = {} } = {}) {
    const init = { method, headers: { accept: 'application/json', ...headers } };
    if (token) init.headers.authorization = `Bearer ${token}`;
    if (body !== undefined) {
        init.headers['content-type'] = 'application/json';
        init.body = typeof body === 'string' ? body : JSON.stringify(body);
    }
    const res = await fetch(base + path, init);
    const type = res.headers.get('content-type') || '';
    const data = type.includes('json') ? await res.json() : Buffer.from(await res.arrayBuffer());
    return { status: res.status, body: data, headers: res.headers };
}

async function signIn(service, login = DEMO, extra = {}) {
    const res = await call(service.urls.api, 'POST', '/api/auth/login', { body: { email: login.email, password: login.password, ...extra } });
    if (res.status !== 200 || typeof res.body.token !== 'string') throw new Error(`sign-in failed: ${res.status}`);
    return res.body.token;
}

// Connects a socket the way the app does: websocket only, the token in "authorization".
function connect(service, token) {
    const socket = io(service.urls.chat, {
        path: '/socket.io', transports: ['websocket'], reconnection: false, autoConnect: false,
        extraHeaders: token === undefined ? {} : { authorization: token },
    });
    return new Promise((resolve, reject) => {
        socket.once('connect', () => resolve(socket));
        socket.once('connect_error', (e) => {
            socket.close();
            reject(e);
        });
        socket.connect();
    });
}

function request(socket, name, data) {
    return data === undefined ? socket.emitWithAck(`operator/${name}`) : socket.emitWithAck(`operator/${name}`, data);
}

function nextEvent(socket, name, predicate = () => true) {
    return new Promise((resolve) => {
        const handler = (payload) => {
            if (!predicate(payload)) return;
            socket.off(name, handler);
            resolve(payload);
        };
        socket.on(name, handler);
    });
}

module.exports = { DEMO, COLLEAGUE, start, call, signIn, connect, request, nextEvent };
