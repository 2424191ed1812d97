'use strict';
// End-to-end: the real Parlora against the local stand-in, driven by typed keys on an X
// display (run under xvfb-run inside its own D-Bus session with an unlocked keyring).
//
//   node signin.e2e.js --app PATH/TO/parlora --artifacts DIR
//
// It signs in through the login page, waits for the workspace, checks through the
// stand-in's recorded traffic and the app's log that the operator, the client set-up and the
// chat server's data were loaded and the chats classified as the demo data says, saves a
// screenshot, then makes the stand-in answer 401 and checks that the app signs out once.
const assert = require('node:assert/strict');
const { spawn, execFile } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startDevService } = require('../../tools/devservice/lib/service');
const { writeAppConfig } = require('../../tools/devservice/lib/app-config');
const { DEMO_LOGINS } = require('../../tools/devservice/seed');

const DEMO = DEMO_LOGINS[0];
const WAIT_MS = 30000;

function option(name) {
    const i = process.argv.indexOf(name);
    if (i === -1 || !process.argv[i + 1]) throw new Error(`missing ${name}`);
    return process.argv[i + 1];
}

function run(cmd, args) {
    return new Promise((resolve, reject) => {
        execFile(cmd, args, { timeout: 10000 }, (error, stdout, stderr) => {
            if (error) reject(new Error(`${cmd} ${args.join(' ')}: ${stderr || error.message}`));
            else resolve(stdout.trim());
        });
    });
}

// Polls `probe` until it returns a truthy value; fails with `what` after `ms`.
async function waitFor(what, probe, ms = WAIT_MS) {
    const end = Date.now() + ms;
    for (;;) {
        const value = await probe();
        if (value) return value;
        if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
        await new Promise((resolve) => setTimeout(resolve, 100));
    }
}

// Whether the credential store holds the app's access token (the Secret Service item that
// the app's keychain writes: service "Parlora", key "token"). Only its presence is read.
async function tokenStored() {
    const found = await run('secret-tool', ['search', '--all', 'server', 'Parlora', 'user', 'token']).catch(() => '');
    return found !== '';
}

// Waits until the picture has settled (two equal captures in a row), so a page is drawn and
// its transition is over; returns the last capture (PNG). A screen that keeps moving (a live
// counter, say) gives its last capture after `ms` when `mustSettle` is false.
async function settledScreen(scratchDir, { mustSettle = true, ms = WAIT_MS } = {}) {
    const probe = path.join(scratchDir, 'screen-probe.png');
    let previous;
    try {
        await waitFor('the screen to settle', async () => {
            await run('scrot', ['--overwrite', probe]);
            const current = fs.readFileSync(probe);
            const settled = previous !== undefined && current.equals(previous);
            previous = current;
            return settled;
        }, ms);
    } catch (e) {
        if (mustSettle) throw e;
    }
    return previous;
}

// Signs in through the login page with typed keys. Tab reaches the e-mail field first; the
// field may hold the last e-mail already, so its text is selected and typed over.
async function typeSignIn(app, login, scratchDir) {
    await settledScreen(scratchDir);
    const window = await waitFor('the main window', () => run('xdotool', ['search', '--onlyvisible', '--pid', String(app.process.pid)]).then((ids) => ids.split('\n')[0]).catch(() => ''));
    await run('xdotool', ['mousemove', '--window', window, '640', '100']);
    await run('xdotool', ['windowfocus', window]);
    await run('xdotool', ['key', '--delay', '50', 'Tab', 'ctrl+a']);
    await run('xdotool', ['type', '--delay', '20', login.email]);
    await run('xdotool', ['key', '--delay', '50', 'Tab']);
    await run('xdotool', ['type', '--delay', '20', login.password]);
    await run('xdotool', ['key', 'Return']);
}

// The running app: its output lines (stdout and stderr) and its end.
class App {
    constructor(binary, env, logFile) {
        this.lines = [];
        this.log = fs.createWriteStream(logFile, { flags: 'a' });
        this.process = spawn(binary, [], { env, stdio: ['ignore', 'pipe', 'pipe'] });
        this.exited = new Promise((resolve) => this.process.on('exit', (code, signal) => resolve({ code, signal })));
        for (const stream of [this.process.stdout, this.process.stderr]) {
            let rest = '';
            stream.on('data', (chunk) => {
                rest += chunk.toString('utf8');
                const parts = rest.split('\n');
                rest = parts.pop();
                for (const line of parts) {
                    this.lines.push(line);
                    this.log.write(`${line}\n`);
                }
            });
        }
    }

    // Routes the app entered, in order, from its navigation log lines.
    routes() {
        return this.lines.map((l) => /\broute (\/\S*)/.exec(l)).filter(Boolean).map((m) => m[1]);
    }

    // The last chat counters the app logged.
    counts() {
        const found = this.lines.map((l) => /\bcounts my=(\d+) others=(\d+) lost=(\d+) unreadMessages=(\d+) visitors=(\d+)/.exec(l)).filter(Boolean).pop();
        return found && { my: +found[1], others: +found[2], lost: +found[3], unreadMessages: +found[4], visitors: +found[5] };
    }

    async stop() {
        if (this.process.exitCode === null && this.process.signalCode === null) this.process.kill('SIGTERM');
        await this.exited;
        this.log.end();
    }
}

// What the demo data says the signed-in demo operator must see.
function expectedCounts(seed) {
    const of = (kind) => seed.chatPlan.filter((c) => c.expect === kind);
    return {
        my: of('my').length,
        lost: of('lost').length,
        others: of('other').length,
        unreadMessages: [...of('my'), ...of('lost')].reduce((n, c) => n + c.unread, 0),
        visitors: Object.keys(seed.visitors).length,
    };
}

async function main() {
    const binary = option('--app');
    const artifacts = option('--artifacts');
    fs.mkdirSync(artifacts, { recursive: true });
    const home = fs.mkdtempSync(path.join(os.tmpdir(), 'parlora-e2e-'));
    const logFile = path.join(artifacts, 'e2e-app.log');
    fs.writeFileSync(logFile, '');

    const service = await startDevService({ visitorIntervalMs: 0 });
    const configFile = path.join(home, 'parlora.conf');
    writeAppConfig(configFile, service.urls);
    const env = {
        ...process.env,
        PARLORA_CONFIG: configFile,
        XDG_CONFIG_HOME: path.join(home, 'config'),
        XDG_DATA_HOME: path.join(home, 'data'),
        XDG_CACHE_HOME: path.join(home, 'cache'),
        QT_QPA_PLATFORM: 'xcb',
        LANG: 'en_US.UTF-8',
        LC_ALL: 'en_US.UTF-8',
        // Navigation and the live store's counters are logged at debug level.
        QT_LOGGING_RULES: 'parlora.navigation.debug=true;parlora.store.debug=true',
    };
    const traffic = () => service.recorder.list();
    const http = (method, p) => traffic().filter((e) => e.kind === 'http' && e.method === method && e.path === p);
    const socketIn = (name) => traffic().filter((e) => e.kind === 'socket' && e.direction === 'in' && e.event === `operator/${name}`);

    let app = new App(binary, env, logFile);
    try {
        // 1. A first start without a stored token shows the login page.
        await waitFor('the login page', () => app.routes().includes('/login'));

        // 2. Sign in with typed keys.
        await typeSignIn(app, DEMO, home);
        const login = await waitFor('the sign-in request', () => http('POST', '/api/auth/login')[0]);
        assert.deepEqual(login.body.keys, ['email', 'password'], 'the sign-in sends e-mail and password only');
        assert.equal(login.status, 200, 'the typed credentials are accepted');

        // 3. The operator, the client set-up and the chat server's data are loaded.
        await waitFor('the workspace', () => app.routes().includes('/chats/my'));
        const me = http('GET', '/api/auth/me');
        assert.equal(me.length, 1, 'the operator is loaded once');
        assert.equal(me[0].auth, 'valid');
        assert.equal(me[0].status, 200);
        const client = http('GET', '/api/chat/client');
        assert.equal(client.length, 1, 'the client set-up is loaded once');
        assert.equal(client[0].status, 200);
        const connects = traffic().filter((e) => e.kind === 'socket' && e.direction === 'connect');
        assert.deepEqual(connects.map((c) => [c.auth, c.transport]), [['valid', 'websocket']], 'one socket with the access token');
        for (const name of ['getAllUsers', 'getAllUserKeys', 'getQuickAnswers', 'getAllChats', 'getAllVisitorsKeys', 'getAllVisitors']) {
            const requests = socketIn(name);
            assert.equal(requests.length, 1, `${name} is requested once`);
            assert.ok(requests[0].acked && requests[0].ok, `${name} is answered`);
        }
        assert.equal(socketIn('getAllChats')[0].entries, Object.keys(service.state.seed.chats).length);

        await waitFor('the token in the credential store', tokenStored);

        // 4. The chats are classified as the demo data says. A colleague's chat counts as
        // "other" only after it has waited 30 s, so that counter is checked once it moved.
        const expected = expectedCounts(service.state.seed);
        const counts = await waitFor('the chat counters', () => app.counts());
        assert.deepEqual(
            { my: counts.my, lost: counts.lost, unreadMessages: counts.unreadMessages, visitors: counts.visitors },
            { my: expected.my, lost: expected.lost, unreadMessages: expected.unreadMessages, visitors: expected.visitors },
            'counters after the first load',
        );
        const screenshot = path.join(artifacts, 'e2e-signed-in.png');
        fs.writeFileSync(screenshot, await settledScreen(home, { mustSettle: false, ms: 5000 }));
        assert.ok(fs.statSync(screenshot).size > 1000, 'the screenshot holds a picture');
        await waitFor('colleagues\' chats to count as other', () => (app.counts() || {}).others === expected.others, 45000);

        // 5. Once the service refuses the token, the app signs out to the login page once.
        // The app makes no REST call on its own while it idles, so it is restarted: it finds
        // the stored token, asks for the operator, gets 401 and signs out.
        service.control.fail401 = true;
        await app.stop();
        let mark = service.recorder.seq;
        app = new App(binary, env, logFile);
        await waitFor('the sign-out to the login page', () => app.routes().includes('/login'));
        const refused = () => service.recorder.list(mark).filter((e) => e.kind === 'http').map((e) => [e.method, e.path, e.status]);
        assert.deepEqual(refused(), [['GET', '/api/auth/me', 401]], 'one refused operator request');
        assert.equal(app.lines.filter((l) => /answered 401: signing out/.test(l)).length, 1, 'one sign-out');
        await waitFor('the stored token to be removed', async () => !(await tokenStored()));

        // 6. With the stored token gone, the next start shows the login page without asking
        // the service anything. The refused request stayed the only one: the sign-out above
        // did not repeat itself.
        await app.stop();
        assert.deepEqual(refused(), [['GET', '/api/auth/me', 401]], 'no further request after the sign-out');
        assert.deepEqual(app.routes().filter((r) => r === '/login'), ['/login'], 'the login page is entered once');
        service.control.fail401 = false;
        mark = service.recorder.seq;
        app = new App(binary, env, logFile);
        await waitFor('the login page after the sign-out', () => app.routes().includes('/login'));
        assert.deepEqual(service.recorder.list(mark).filter((e) => e.kind === 'http' && e.server === 'api' && e.path.startsWith('/api/')), [], 'no stored token is used');

        // 7. Signed in again (the e-mail is filled in from the last sign-in), the operator's own
        // record flagged for re-authentication signs the running app out once: the login
        // page, the socket closed.
        await typeSignIn(app, DEMO, home);
        await waitFor('the workspace again', () => app.routes().includes('/chats/my'));
        const logins = http('POST', '/api/auth/login');
        assert.equal(logins[logins.length - 1].status, 200, 'the second typed sign-in is accepted');
        mark = service.recorder.seq;
        const routesBefore = app.routes().length;
        service.state.updateUser({ key: 'op-anna', reauth: true });
        await waitFor('the sign-out after the re-authentication flag', () => app.routes().slice(routesBefore).includes('/login'));
        await waitFor('the socket to close', () => service.recorder.list(mark).some((e) => e.direction === 'disconnect'));
        await waitFor('the stored token to be removed again', async () => !(await tokenStored()));
        await app.stop();
        assert.deepEqual(app.routes().slice(routesBefore), ['/login'], 'one sign-out to the login page');
        assert.equal(service.recorder.list(mark).filter((e) => e.direction === 'disconnect').length, 1, 'one socket closed');
        assert.equal(service.recorder.list(mark).filter((e) => e.direction === 'connect').length, 0, 'no reconnection after the sign-out');
        console.log('e2e: signed in, loaded, classified and signed out as expected');
    } finally {
        await app.stop();
        await service.close();
        fs.rmSync(home, { recursive: true, force: true });
    }
}

main().catch((e) => {
    console.error(`e2e: FAILED: ${e && e.stack ? e.stack : e}`);
    process.exit(1);
});
