'use strict';
// End-to-end: the real Parlora signed in to the stand-in's cloud account, whose chats live in
// the realtime database instead of the chat server (run under xvfb-run inside its own D-Bus
// session with an unlocked keyring).
//
//   node database.e2e.js --app PATH/TO/parlora --artifacts DIR
//
// It signs in through the login page, waits for the workspace and checks, through the
// stand-in's recorded traffic and the app's log, that the custom token was exchanged once,
// that every collection was read or streamed with the exchanged token, and that the chats are
// classified as the demo data says (the 30 s rule included). A visitor's message written into
// the database then reaches the counters, and the re-authentication flag written there signs
// the operator out.
const assert = require('node:assert/strict');
const { spawn, execFile } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startDevService } = require('../../tools/devservice/lib/service');
const { writeAppConfig } = require('../../tools/devservice/lib/app-config');
const { DEMO_LOGINS, CLOUD_ACCOUNT } = require('../../tools/devservice/seed');

const CLOUD = DEMO_LOGINS.find((l) => l.email === 'cloud@parlora.test');
const BASE = `/services/${CLOUD_ACCOUNT.serviceId}/accounts/${CLOUD_ACCOUNT.accountId}`;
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

async function waitFor(what, probe, ms = WAIT_MS) {
    const end = Date.now() + ms;
    for (;;) {
        const value = await probe();
        if (value) return value;
        if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
        await new Promise((resolve) => setTimeout(resolve, 100));
    }
}

async function tokenStored() {
    const found = await run('secret-tool', ['search', '--all', 'server', 'Parlora', 'user', 'token']).catch(() => '');
    return found !== '';
}

// Waits until two captures in a row are equal, so the login page is drawn.
async function settledScreen(scratchDir) {
    const probe = path.join(scratchDir, 'screen-probe.png');
    let previous;
    await waitFor('the screen to settle', async () => {
        await run('scrot', ['--overwrite', probe]);
        const current = fs.readFileSync(probe);
        const settled = previous !== undefined && current.equals(previous);
        previous = current;
        return settled;
    });
    return previous;
}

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

    routes() {
        return this.lines.map((l) => /\broute (\/\S*)/.exec(l)).filter(Boolean).map((m) => m[1]);
    }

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
    const home = fs.mkdtempSync(path.join(os.tmpdir(), 'parlora-e2e-db-'));
    const logFile = path.join(artifacts, 'e2e-database-app.log');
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
        QT_LOGGING_RULES: 'parlora.navigation.debug=true;parlora.store.debug=true',
    };
    const db = () => service.recorder.list().filter((e) => e.kind === 'http' && e.server === 'db');
    const app = new App(binary, env, logFile);
    try {
        await waitFor('the login page', () => app.routes().includes('/login'));
        await typeSignIn(app, CLOUD, home);
        await waitFor('the workspace', () => app.routes().includes('/chats/my'));
        await waitFor('the token in the credential store', tokenStored);

        // The custom token is exchanged once; every read and stream carries its ID token.
        const signIns = db().filter((e) => e.path.endsWith('accounts:signInWithCustomToken'));
        assert.deepEqual(signIns.map((e) => e.status), [200], 'one custom-token exchange');
        const reads = db().filter((e) => e.method === 'GET' && !e.stream).map((e) => e.path);
        for (const name of ['users', 'chats', 'visitors-keys', 'visitors']) {
            assert.equal(reads.filter((p) => p === `${BASE}/${name}.json`).length, 1, `${name} is read once`);
        }
        const streams = await waitFor('six streams', () => {
            const open = db().filter((e) => e.stream);
            return open.length >= 6 && open;
        });
        assert.deepEqual(
            [...new Set(streams.map((e) => e.path))].sort(),
            ['chats', 'quick-answers', 'user-keys', 'users', 'visitors', 'visitors-keys'].map((n) => `${BASE}/${n}.json`).sort(),
            'one stream per collection',
        );
        for (const e of [...streams, ...db().filter((x) => x.method === 'GET')]) {
            assert.ok(e.auth.valid && e.auth.signIn === 1, `${e.path} carries the exchanged token`);
        }

        // Classified as the demo data says; "other" after the 30 s wait.
        const expected = expectedCounts(service.state.seed);
        const counts = await waitFor('the chat counters', () => app.counts());
        assert.deepEqual(
            { my: counts.my, lost: counts.lost, unreadMessages: counts.unreadMessages, visitors: counts.visitors },
            { my: expected.my, lost: expected.lost, unreadMessages: expected.unreadMessages, visitors: expected.visitors },
            'counters after the first load',
        );
        const shot = path.join(artifacts, 'e2e-database-signed-in.png');
        await run('scrot', ['--overwrite', shot]);
        await waitFor('colleagues\' chats to count as other', () => (app.counts() || {}).others === expected.others, 45000);

        // A visitor writes into the database: the unread counter follows.
        service.cloud.visitorWrites('chat-my-active', 'Are you there?');
        await waitFor('the new unread message', () => (app.counts() || {}).unreadMessages === expected.unreadMessages + 1);

        // The operator flagged for re-authentication in the database is signed out once.
        const routesBefore = app.routes().length;
        service.cloud.db.update(`${BASE.slice(1)}/users/op-anna`, { reauth: true });
        await waitFor('the sign-out after the re-authentication flag', () => app.routes().slice(routesBefore).includes('/login'));
        await waitFor('the stored token to be removed', async () => !(await tokenStored()));
        await waitFor('the streams to close', () => service.cloud.db.streams.size === 0);
        await app.stop();
        assert.deepEqual(app.routes().slice(routesBefore), ['/login'], 'one sign-out to the login page');
        console.log('e2e: the cloud account signed in, loaded, classified and signed out as expected');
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
