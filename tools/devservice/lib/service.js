'use strict';
// Starts the whole stand-in: the REST API, the chat server and the control interface, each on
// its own port (0 lets the system choose a free one).
const http = require('http');
const { State } = require('./state');
const { Recorder } = require('./recorder');
const { createRestHandler } = require('./rest');
const { createChatServer } = require('./chat-server');
const { createControlHandler } = require('./control');
const { VisitorSim } = require('./visitor-sim');
const { RealtimeDb } = require('./realtime-db');
const { CLOUD_ACCOUNT } = require('../seed');

// The cloud account's place in the realtime database.
const CLOUD_BASE = `services/${CLOUD_ACCOUNT.serviceId}/accounts/${CLOUD_ACCOUNT.accountId}`;

function listen(server, port, host) {
    return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, host, () => {
            server.off('error', reject);
            resolve(server.address().port);
        });
    });
}

// `seed` names the data to start with: "demo" (default) or "large" (the demo plus a large account).
// pingIntervalMs and pingTimeoutMs set the chat server's heartbeat (25 s and 20 s by default);
// sessions, when given, is the token map of an earlier run, so that a restarted stand-in still
// knows the tokens it handed out.
async function startDevService({ host = '127.0.0.1', apiPort = 0, chatPort = 0, controlPort = 0, dbPort = 0, visitorIntervalMs = 0, seed = 'demo', pingIntervalMs, pingTimeoutMs, sessions } = {}) {
    if (seed !== 'demo' && seed !== 'large') throw new Error(`unknown seed "${seed}" (demo or large)`);
    const recorder = new Recorder();
    const control = { fail401: false, refuseSocket: false };
    let chat;
    const state = new State({ onEvent: (name, payload, room) => chat && chat.emit(name, payload, room), large: seed === 'large' });
    if (sessions) state.sessions = sessions;
    const urls = {};

    const apiServer = http.createServer();
    const chatServer = http.createServer();
    const controlServer = http.createServer();
    const dbServer = http.createServer();

    apiServer.on('request', createRestHandler({ state, recorder, control, chatServerUrl: () => urls.chat }));
    chat = createChatServer({ httpServer: chatServer, state, recorder, control, pingIntervalMs, pingTimeoutMs });
    // The realtime database takes as custom tokens the access tokens of cloud-account operators.
    const db = new RealtimeDb({
        recorder,
        customTokenValid: (token) => {
            const user = state.apiUserByToken(token);
            return Boolean(user && user.account && user.account.use_local_base === false);
        },
    });
    const cloud = {
        base: CLOUD_BASE,
        db,
        reset: () => db.set(CLOUD_BASE, state.cloudTree()),
        visitorWrites: (chatKey, text) => db.visitorWrites(CLOUD_BASE, chatKey, text),
    };
    cloud.reset();
    dbServer.on('request', db.handler());
    const visitorSim = new VisitorSim({ state, intervalMs: visitorIntervalMs, cloud });
    controlServer.on('request', createControlHandler({ state, recorder, control, chat, visitorSim, cloud }));

    const ports = {
        api: await listen(apiServer, apiPort, host),
        chat: await listen(chatServer, chatPort, host),
        control: await listen(controlServer, controlPort, host),
        db: await listen(dbServer, dbPort, host),
    };
    urls.api = `http://${host}:${ports.api}`;
    urls.chat = `http://${host}:${ports.chat}`;
    urls.control = `http://${host}:${ports.control}`;
    urls.db = `http://${host}:${ports.db}`;
    urls.dbAuthHost = `${host}:${ports.db}`;
    visitorSim.start();

    async function close() {
        visitorSim.stop();
        await new Promise((resolve) => chat.io.close(() => resolve()));
        db.close();
        for (const server of [apiServer, chatServer, controlServer, dbServer]) {
            server.closeAllConnections();
            await new Promise((resolve) => server.close(() => resolve()));
        }
    }

    return { ports, urls, state, recorder, control, cloud, close };
}

module.exports = { startDevService };
