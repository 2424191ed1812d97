'use strict';
// End-to-end: the real Parlora against the local stand-in while the network misbehaves.
//
//   node faults.e2e.js --app PATH/TO/parlora --artifacts DIR
//
// First the sign-in against hostile REST servers (a 500 page, an answer that drips in byte by
// byte, a self-signed certificate): each must end in a message on the form, and the form must
// take the next attempt. Then, signed in, the live link's faults: a server-side disconnect, a
// refusal while the token is still valid, a freeze past the ping window, a kill and restart on
// the same ports, a port that accepts and never answers, and a refusal after the token was
// revoked (one sign-out). After each the counters must come back to what the demo data says,
// with the visitor's message written during the outage counted. The chat server is reached
// through a small proxy of this file, which freezes or holds connections on demand.
//
// Prints (and saves as <artifacts>/e2e-faults-table.md) the table: fault, tries, recovered,
// time to recover, data lost.
const assert = require('node:assert/strict');
const { execFile } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const https = require('node:https');
const net = require('node:net');
const path = require('node:path');
const { startDevService } = require('../../tools/devservice/lib/service');
const { writeAppConfig } = require('../../tools/devservice/lib/app-config');
const { DEMO_LOGINS, t, pause, waitFor, tokenStored, expectedCounts, runFlow } = require('./harness');

const DEMO = DEMO_LOGINS[0];
// A short heartbeat, so a frozen server is noticed in seconds rather than in 45 s.
const PING = { pingIntervalMs: 2000, pingTimeoutMs: 2000 };
// The chat that the visitor writes in while the link is down: one of the operator's own.
const WRITTEN_CHAT = 'chat-my-active';
// The app's own bounds that the faults run into.
const CONNECT_TIMEOUT_MS = 20000;
const ANSWER_DEADLINE_MS = 60000;

function listen(server, port = 0) {
    return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, '127.0.0.1', () => resolve(server.address().port));
    });
}

// Sits between the app and the chat server. "pass" forwards; "frozen" stops moving bytes
// either way (as a stopped process would: the kernel still accepts connections); "half-open"
// accepts connections and never answers.
class ChatProxy {
    constructor(targetPort) {
        this.targetPort = targetPort;
        this.mode = 'pass';
        this.pairs = new Set();
        this.waiting = new Set();
        this.accepted = 0;
        this.server = net.createServer((client) => this.accept(client));
    }

    async open() {
        this.port = await listen(this.server);
        return this;
    }

    get url() {
        return `http://127.0.0.1:${this.port}`;
    }

    accept(client) {
        this.accepted += 1;
        client.on('error', () => {});
        if (this.mode === 'pass') this.connect(client);
        else this.waiting.add(client);
    }

    connect(client) {
        const upstream = net.connect(this.targetPort, '127.0.0.1');
        const pair = { client, upstream };
        this.pairs.add(pair);
        upstream.on('error', () => client.destroy());
        client.on('data', (data) => upstream.write(data));
        upstream.on('data', (data) => client.write(data));
        const end = () => {
            this.pairs.delete(pair);
            client.destroy();
            upstream.destroy();
        };
        client.on('close', end);
        upstream.on('close', end);
    }

    freeze() {
        this.mode = 'frozen';
        for (const { client, upstream } of this.pairs) {
            client.pause();
            upstream.pause();
        }
    }

    // Drops every open connection; new ones are held without an answer.
    halfOpen() {
        this.mode = 'half-open';
        for (const { client } of this.pairs) client.destroy();
    }

    pass() {
        const wasFrozen = this.mode === 'frozen';
        this.mode = 'pass';
        for (const { client, upstream } of this.pairs) {
            client.resume();
            upstream.resume();
        }
        for (const client of this.waiting) {
            // A held connection of the half-open port was never answered: it stays dead. One
            // that came while frozen is served now, as a woken server would.
            if (wasFrozen && !client.destroyed) this.connect(client);
            else client.destroy();
        }
        this.waiting.clear();
    }

    close() {
        for (const { client } of this.pairs) client.destroy();
        for (const client of this.waiting) client.destroy();
        return new Promise((resolve) => this.server.close(() => resolve()));
    }
}

// REST servers that answer the sign-in badly, each on its own port.
async function hostileServers(scratch) {
    const seen = { error500: 0, drip: 0, tls: 0 };
    const error500 = http.createServer((req, res) => {
        seen.error500 += 1;
        req.resume();
        res.writeHead(500, { 'content-type': 'text/html' });
        res.end('<html><body><h1>500 Internal Server Error</h1></body></html>');
    });
    const drip = http.createServer((req, res) => {
        seen.drip += 1;
        req.resume();
        res.writeHead(200, { 'content-type': 'application/json', 'content-length': '100000' });
        const timer = setInterval(() => res.write(' '), 500);
        res.on('close', () => clearInterval(timer));
    });
    const key = path.join(scratch, 'tls-key.pem');
    const cert = path.join(scratch, 'tls-cert.pem');
    await new Promise((resolve, reject) => execFile('openssl', ['req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', key, '-out', cert,
        '-days', '1', '-subj', '/CN=127.0.0.1', '-addext', 'subjectAltName=IP:127.0.0.1'], (error) => (error ? reject(error) : resolve())));
    const tls = https.createServer({ key: fs.readFileSync(key), cert: fs.readFileSync(cert) }, (req, res) => {
        seen.tls += 1;
        req.resume();
        res.writeHead(200, { 'content-type': 'application/json' });
        res.end(JSON.stringify({ token: 'never-trusted' }));
    });
    // A certificate the app refuses ends the connection before any request is read: an
    // attempt shows as a failed handshake.
    tls.on('tlsClientError', () => {
        seen.tls += 1;
    });
    const ports = { error500: await listen(error500), drip: await listen(drip), tls: await listen(tls) };
    return {
        seen,
        urls: { error500: `http://127.0.0.1:${ports.error500}`, drip: `http://127.0.0.1:${ports.drip}`, tls: `https://127.0.0.1:${ports.tls}` },
        close: () => Promise.all([error500, drip, tls].map((s) => {
            s.closeAllConnections();
            return new Promise((resolve) => s.close(() => resolve()));
        })),
    };
}

async function control(service, route, body = {}) {
    const answer = await fetch(`${service.urls.control}/__control/${route}`, {
        method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body),
    });
    assert.equal(answer.status, 200, `control ${route}`);
    return answer.json();
}

// What must be on screen somewhere: a showing control whose name or text is `text`.
async function shown(a11y, text, ms) {
    return waitFor(`"${text}" on screen`, async () => (await a11y.dump()).some((n) => n.name === text || n.text === text), ms);
}

runFlow('faults', async (session) => {
    const table = [];
    const scratch = session.home;

    // ---- 1. Sign-in against servers that answer badly ----
    const hostile = await hostileServers(scratch);
    try {
        const tryLater = t('try_later');
        const cases = [
            { fault: 'sign-in: 500 page', url: hostile.urls.error500, seen: 'error500', message: `${t('error')}. ${tryLater}`, ms: 20000 },
            { fault: 'sign-in: answer drips', url: hostile.urls.drip, seen: 'drip', message: `${t('error_no_answer')}. ${tryLater}`, ms: ANSWER_DEADLINE_MS + 20000 },
            { fault: 'sign-in: self-signed certificate', url: hostile.urls.tls, seen: 'tls', message: `${t('error_certificate')}. ${tryLater}`, ms: 20000 },
        ];
        for (const c of cases) {
            const config = path.join(scratch, `hostile-${c.seen}.conf`);
            writeAppConfig(config, { ...session.service.urls, api: c.url });
            const app = await session.start({ PARLORA_CONFIG: config });
            const started = Date.now();
            await session.signIn();
            await shown(app.a11y, c.message, c.ms);
            const took = Date.now() - started;
            await session.screenshot(`signin-${c.seen}`);
            // The form takes the next attempt: the loader is gone and the button works again.
            const before = hostile.seen[c.seen];
            await app.a11y.click(t('login'), { role: 'push button' });
            await waitFor(`a second sign-in request (${c.fault})`, () => hostile.seen[c.seen] > before, 10000);
            assert.equal(await tokenStored(), false);
            table.push({ fault: c.fault, tries: 2, recovered: 'message shown, form usable', ms: took, lost: 'none' });
        }
    } finally {
        await hostile.close();
    }

    // ---- 2. The live link, behind the proxy ----
    // The stand-in again, on fixed ports and with a short heartbeat; the app reaches its chat
    // server through the proxy.
    const first = session.service;
    await first.close();
    const ports = { apiPort: first.ports.api, chatPort: first.ports.chat, controlPort: first.ports.control };
    let service = await startDevService({ ...ports, ...PING });
    session.service = service;
    const proxy = await new ChatProxy(ports.chatPort).open();
    const routeChat = (s) => {
        s.urls.chat = proxy.url;  // what GET /auth/me hands out as the chat server
    };
    routeChat(service);
    writeAppConfig(session.configFile, service.urls);

    let app = await session.start();
    await session.signIn();
    const seed = service.state.seed;
    let written = 0;  // visitor messages written in WRITTEN_CHAT since the data was last reset
    const expected = () => {
        const e = expectedCounts(seed);
        return { my: e.my, lost: e.lost, unreadMessages: e.unreadMessages + written, visitors: e.visitors };
    };
    const countsMatch = () => {
        const c = app.counts();
        const e = expected();
        return c && c.my === e.my && c.lost === e.lost && c.unreadMessages === e.unreadMessages && c.visitors === e.visitors;
    };
    await waitFor('the first counters', countsMatch, 60000);

    const socketConnects = () => service.recorder.list(0).filter((e) => e.kind === 'socket' && e.direction === 'connect');
    // Runs one fault: `start` breaks things, `write` (optional) lets the visitor write while
    // they are broken, `mend` puts them right; then waits for the counters and records the row.
    async function fault(name, { start, hold = 0, mend, write = true, tries }) {
        await start();
        if (write) {
            await control(service, 'visitor/write', { chatKey: WRITTEN_CHAT, text: `written during: ${name}` });
            written += 1;
        }
        if (hold) await pause(hold);
        const mended = Date.now();
        if (mend) await mend();
        await waitFor(`the counters after: ${name}`, countsMatch, 90000);
        const ms = Date.now() - mended;
        const c = app.counts();
        const e = expected();
        table.push({
            fault: name,
            tries: tries(),
            recovered: 'yes',
            ms,
            lost: c.unreadMessages === e.unreadMessages ? 'none' : `${e.unreadMessages - c.unreadMessages} message(s)`,
        });
    }

    // Server-side disconnect: the session holds, the app comes back by itself.
    let connectsBefore = socketConnects().length;
    await fault('server-side disconnect', {
        start: () => control(service, 'disconnect'),
        tries: () => socketConnects().length - connectsBefore,
    });

    // Refused while the token is still valid: the app keeps asking and comes back once the
    // chat server accepts it again; the snackbar says the link is down meanwhile.
    connectsBefore = socketConnects().length;
    await fault('refusal, token still valid', {
        start: async () => {
            await control(service, 'refuseSocket', { on: true });
            await control(service, 'disconnect');
            await shown(app.a11y, t('connection_lost'), 15000);
            await pause(500);  // the snackbar fades in
            await session.screenshot('link-down');
        },
        hold: 6000,
        mend: () => control(service, 'refuseSocket', { on: false }),
        tries: () => socketConnects().length - connectsBefore,
    });
    assert.ok(app.lines.some((l) => l.includes('the session holds')), 'the app asked the REST API before reconnecting');

    // A frozen server: the ping watchdog notices, the attempts meanwhile time out, and the
    // link returns once the server wakes.
    let acceptedBefore = proxy.accepted;
    await fault('freeze past the ping window', {
        start: () => proxy.freeze(),
        hold: PING.pingIntervalMs + PING.pingTimeoutMs + 6000,
        mend: () => proxy.pass(),
        tries: () => proxy.accepted - acceptedBefore,
    });

    // Killed and started again on the same ports (it keeps the tokens it handed out; its data
    // starts again from the demo data).
    acceptedBefore = proxy.accepted;
    await fault('kill and restart on the same ports', {
        start: async () => {
            const sessions = service.state.sessions;
            await service.close();
            await pause(3000);
            service = await startDevService({ ...ports, ...PING, sessions });
            session.service = service;
            routeChat(service);
            written = 0;
        },
        tries: () => proxy.accepted - acceptedBefore,
    });

    // A port that accepts and never answers: each attempt ends at the connect time-out.
    acceptedBefore = proxy.accepted;
    await fault('half-open port', {
        start: () => proxy.halfOpen(),
        hold: CONNECT_TIMEOUT_MS + 3000,
        mend: () => proxy.pass(),
        tries: () => proxy.accepted - acceptedBefore,
    });
    assert.ok(app.lines.some((l) => l.includes('connect timeout')), 'a held attempt ended at the connect time-out');

    // Revoked: the stand-in restarts without the tokens it had handed out. The chat server
    // refuses, the REST API answers 401, and the operator is signed out once.
    const signOutsBefore = app.lines.filter((l) => l.includes('answered 401: signing out')).length;
    const started = Date.now();
    await service.close();
    service = await startDevService({ ...ports, ...PING });
    session.service = service;
    routeChat(service);
    await shown(app.a11y, t('login'), 60000);
    await waitFor('the token to be removed', async () => !(await tokenStored()), 15000);
    await pause(3000);  // nothing more follows
    const signOuts = app.lines.filter((l) => l.includes('answered 401: signing out')).length - signOutsBefore;
    assert.equal(signOuts, 1, 'one sign-out');
    table.push({ fault: 'refusal after the token was revoked', tries: 1, recovered: 'signed out once, sign-in shown', ms: Date.now() - started, lost: 'none (nothing to keep)' });

    // Signed in again, the counters are the demo data's.
    written = 0;
    await session.signIn();
    await waitFor('the counters after signing in again', countsMatch, 60000);
    await session.screenshot('after-faults');
    await proxy.close();

    const lines = ['| fault | tries | recovered | time to recover | data lost |', '|---|---|---|---|---|',
        ...table.map((r) => `| ${r.fault} | ${r.tries} | ${r.recovered} | ${(r.ms / 1000).toFixed(1)} s | ${r.lost} |`)];
    fs.writeFileSync(path.join(session.artifacts, 'e2e-faults-table.md'), `${lines.join('\n')}\n`);
    console.log(lines.join('\n'));
}, { ...PING });
