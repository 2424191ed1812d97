'use strict';
// What every end-to-end flow shares: the local stand-in, the real app started on it in a
// private HOME, its log, the credential store, screenshots, and the accessibility tree through
// which a flow reads and drives the screen as a screen reader would (a11y.py over AT-SPI).
//
// A flow runs under xvfb-run inside its own D-Bus session with an unlocked keyring
// (tests/e2e/CMakeLists.txt), and is written as
//
//   runFlow('name', async (session) => { const app = await session.start(); ... });
//
// The app picks its renderer itself (the software one on Xvfb). `--renderer software|gpu`, or
// PARLORA_E2E_RENDERER, sets it in the app's configuration instead, and the screenshots then
// carry the renderer in their names, so the two renderers' pictures of a flow lie side by side.
const assert = require('node:assert/strict');
const { spawn, execFile } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startDevService } = require('../../tools/devservice/lib/service');
const { writeAppConfig } = require('../../tools/devservice/lib/app-config');
const { DEMO_LOGINS } = require('../../tools/devservice/seed');

const WAIT_MS = 30000;
const A11Y = path.join(__dirname, 'a11y.py');
// Debian's own interpreter: python3-pyatspi is installed for it, not for another python on PATH.
const PYTHON = '/usr/bin/python3';
const AT_SPI_BUS = '/usr/libexec/at-spi-bus-launcher';
const LANG_CSV = path.join(__dirname, '../../assets/translations/lang.csv');

// The app's English texts by key, read from its translation table (RFC 4180 quoting), so a
// flow finds controls by the names the operator reads.
const texts = (() => {
    let table;
    return () => {
        if (table) return table;
        const rows = [];
        let row = [];
        let field = '';
        let quoted = false;
        const csv = fs.readFileSync(LANG_CSV, 'utf8');
        for (let i = 0; i < csv.length; i++) {
            const c = csv[i];
            if (quoted) {
                if (c === '"' && csv[i + 1] === '"') { field += '"'; i++; } else if (c === '"') quoted = false; else field += c;
            } else if (c === '"') quoted = true;
            else if (c === ',') { row.push(field); field = ''; } else if (c === '\n') { row.push(field); rows.push(row); row = []; field = ''; } else if (c !== '\r') field += c;
        }
        if (field !== '' || row.length) { row.push(field); rows.push(row); }
        const english = rows[0].indexOf('en_US');
        table = new Map(rows.slice(1).map((r) => [r[0], r[english]]));
        return table;
    };
})();

// The English text of a translation key; an unknown key fails the flow at once.
function t(key) {
    const text = texts().get(key);
    if (text === undefined) throw new Error(`no translation key "${key}"`);
    return text;
}

function option(name, fallback) {
    const i = process.argv.indexOf(name);
    if (i !== -1 && process.argv[i + 1]) return process.argv[i + 1];
    if (fallback !== undefined) return fallback;
    throw new Error(`missing ${name}`);
}

function run(cmd, args, { timeout = 10000, okCodes = [0] } = {}) {
    return new Promise((resolve, reject) => {
        execFile(cmd, args, { timeout, maxBuffer: 64 * 1024 * 1024 }, (error, stdout, stderr) => {
            const code = error ? (typeof error.code === 'number' ? error.code : -1) : 0;
            if (okCodes.includes(code)) resolve({ code, stdout: stdout.trim() });
            else reject(new Error(`${cmd} ${args.join(' ')}: ${stderr || (error && error.message)}`));
        });
    });
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Polls `probe` until it returns a truthy value; fails with `what` after `ms`.
async function waitFor(what, probe, ms = WAIT_MS) {
    const end = Date.now() + ms;
    for (;;) {
        const value = await probe();
        if (value) return value;
        if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
        await pause(100);
    }
}

// Whether the credential store holds the app's access token (the Secret Service item that
// the app's keychain writes: service "Parlora", key "token"). Only its presence is read.
async function tokenStored() {
    const found = await run('secret-tool', ['search', '--all', 'server', 'Parlora', 'user', 'token']).catch(() => ({ stdout: '' }));
    return found.stdout !== '';
}

// Waits until the picture has settled (two equal captures in a row), so a page is drawn and
// its transition is over; returns the last capture (PNG). A screen that keeps moving (a
// spinner, a live counter) gives its last capture after `ms` when `mustSettle` is false.
// `region` ([x, y, width, height]) limits the capture to a window.
async function settledScreen(scratchDir, { mustSettle = true, ms = WAIT_MS, region } = {}) {
    const probe = path.join(scratchDir, 'screen-probe.png');
    const area = region ? ['--autoselect', region.join(',')] : [];
    let previous;
    try {
        await waitFor('the screen to settle', async () => {
            await run('scrot', ['--overwrite', ...area, probe]);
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

// Brings a control of a scrolled list into view with the mouse wheel, as the operator would,
// and returns its node once its middle is at least `margin` inside `area` ([x, y, width,
// height] on screen: the list, or the part of it the control must reach). `find(nodes)` gives
// the candidates in a dump of the tree; until one shows in the tree the list turns
// `direction` ('down' or 'up'). `within` ({name, role}) names the list, when the control is
// one of its own: only the list's part of the tree is read then, and its nodes carry role,
// name and place.
//
// A notch that comes while the list still moves adds to its speed, so a few notches in a row
// carry it a distance that depends on how they fall in time, much further on a busy machine,
// past the control before the tree ever showed it. So the wheel turns one notch at a time, each
// once the list has stood still: it has moved since the last notch and two reads of the tree in
// a row agree on where its controls are (a11y.py dump --still; a capture of the screen that
// stays the same is no sign of rest while the app gets no processor time). From rest a notch
// moves the list by less than it shows, so the control cannot pass by unseen and no turn can
// carry it from one side to the other. A control kept by the list for reuse (still named, at
// its old place outside the list) never counts as shown, and the candidate nearest to the area
// steers.
async function wheelInto(app, what, { area, find, within, direction = 'down', margin = 8, notches = 60 }) {
    const [left, top, width, height] = area.map(Math.round);
    const middle = (n) => n.box[1] + n.box[3] / 2;
    const inside = (n) => middle(n) >= top + margin && middle(n) <= top + height - margin;
    const distance = (n) => (middle(n) < top ? top - middle(n) : middle(n) - (top + height));
    // Where the list's controls are: the nodes over the area, by name and place.
    const picture = (nodes) => JSON.stringify(nodes
        .filter((n) => n.box && n.box[0] + n.box[2] / 2 >= left && n.box[0] + n.box[2] / 2 <= left + width
            && n.box[1] + n.box[3] > top && n.box[1] < top + height)
        .map((n) => [n.name, n.box]));
    await run('xdotool', ['mousemove', '--sync', String(Math.round(left + width / 2)), String(Math.round(top + height / 2))]);
    let beforeNotch = null;
    for (let turned = 0; ; turned += 1) {
        const nodes = await waitFor(`the list to move and stand still (${what}, ${turned} notches)`, async () => {
            const dump = await app.a11y.call('dump', ['--still', [left, top, width, height].join(','),
                ...(within ? Accessibility.query(within.name, within) : [])], { timeout: 60000 });
            return dump && picture(dump) !== beforeNotch && dump;
        });
        const candidates = find(nodes).filter((n) => n.box && n.box[3] > 0);
        const shown = candidates.find(inside);
        if (shown) return shown;
        if (turned === notches) throw new Error(`${what} not in view after ${notches} notches of the wheel`);
        const nearest = candidates.sort((a, b) => distance(a) - distance(b))[0];
        if (nearest) direction = middle(nearest) < top + margin ? 'up' : 'down';
        beforeNotch = picture(nodes);
        await run('xdotool', ['click', direction === 'up' ? '4' : '5']);
    }
}

// The running app: its output lines (stdout and stderr), its accessibility tree and its end.
class App {
    constructor(binary, env, logFile) {
        this.lines = [];
        this.log = fs.createWriteStream(logFile, { flags: 'a' });
        this.process = spawn(binary, [], { env, stdio: ['ignore', 'pipe', 'pipe'] });
        this.exited = new Promise((resolve) => this.process.on('exit', (code, signal) => resolve({ code, signal })));
        this.a11y = new Accessibility(this);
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

    get pid() {
        return this.process.pid;
    }

    // Routes the app entered, in order, from its navigation log lines.
    routes() {
        return this.lines.map((l) => /\broute (\/\S*)/.exec(l)).filter(Boolean).map((m) => m[1]);
    }

    // Whether a toast whose title or subtitle reads `text` came up after output line `since`
    // (a toast stays two seconds, less than one look at a busy screen may take).
    toasted(text, since = 0) {
        return this.lines.slice(since).some((l) => l.includes('parlora.feedback: toast ') && l.includes(text));
    }

    // The last chat counters the app logged.
    counts() {
        const found = this.lines.map((l) => /\bcounts my=(\d+) others=(\d+) lost=(\d+) unreadMessages=(\d+) visitors=(\d+)/.exec(l)).filter(Boolean).pop();
        return found && { my: +found[1], others: +found[2], lost: +found[3], unreadMessages: +found[4], visitors: +found[5] };
    }

    // The app's top-level window on the X display.
    async window() {
        return waitFor('the main window', () => run('xdotool', ['search', '--onlyvisible', '--pid', String(this.pid)])
            .then((r) => r.stdout.split('\n')[0]).catch(() => ''));
    }

    // Gives the window the keyboard, as a click into it would (a bare X server has no window
    // manager to do it), so typed keys reach the focused control.
    async focusWindow() {
        const window = await this.window();
        await run('xdotool', ['windowfocus', '--sync', window]);
        return window;
    }

    // Where the window is: [x, y, width, height].
    async geometry() {
        const shell = (await run('xdotool', ['getwindowgeometry', '--shell', await this.window()])).stdout;
        const value = (key) => Number(new RegExp(`^${key}=(\\d+)`, 'm').exec(shell)[1]);
        return [value('X'), value('Y'), value('WIDTH'), value('HEIGHT')];
    }

    // Gives the window another size, as the operator would by dragging its edge.
    async resize(width, height) {
        await run('xdotool', ['windowsize', '--sync', await this.window(), String(width), String(height)]);
    }

    async stop() {
        if (this.process.exitCode === null && this.process.signalCode === null) this.process.kill('SIGTERM');
        await this.exited;
        this.log.end();
    }
}

// The screen as a screen reader sees it: controls found by accessible name (and role name),
// focused and read through AT-SPI, clicked and typed into through the X display.
class Accessibility {
    constructor(app) {
        this.app = app;
    }

    async call(command, args = [], { timeout = 20000 } = {}) {
        const r = await run(PYTHON, [A11Y, command, '--pid', String(this.app.pid), ...args], { timeout, okCodes: [0, 2] });
        return r.code === 0 ? JSON.parse(r.stdout) : null;
    }

    // A control is named by its accessible name, its role name, or both (`name` null: any
    // name; a password field, say, has a role but no name a screen reader may speak).
    static query(name, { role, index = 0 } = {}) {
        return [...(name !== null ? ['--name', name] : []), ...(role ? ['--role', role] : []), '--index', String(index)];
    }

    static matches(node, name, role) {
        return (name === null || node.name === name) && (!role || node.role === role);
    }

    static label(name, role) {
        return `${name !== null ? `"${name}"` : 'a control'}${role ? ` (${role})` : ''}`;
    }

    // Every showing node: {depth, role, name, description, text, states, box}.
    async dump() {
        return (await this.call('dump')) || [];
    }

    // Showing controls that match `predicate` (a function of a node).
    async all(predicate) {
        return (await this.dump()).filter(predicate);
    }

    // Waits for a showing control with this name (and role) and returns its node.
    async waitFor(name, { role, index = 0, ms = WAIT_MS } = {}) {
        return waitFor(`${Accessibility.label(name, role)} on screen`,
            async () => (await this.dump()).filter((n) => Accessibility.matches(n, name, role))[index], ms);
    }

    // Waits until no showing control has this name.
    async waitGone(name, { role, ms = WAIT_MS } = {}) {
        return waitFor(`${Accessibility.label(name, role)} to leave the screen`,
            async () => !(await this.dump()).some((n) => Accessibility.matches(n, name, role)), ms);
    }

    // Asks again while the control is not found or refuses: a page still coming in (the
    // login page after the splash) can show a control a moment before it can be focused.
    async focus(name, options = {}) {
        await this.waitFor(name, options);
        await waitFor(`${Accessibility.label(name, options.role)} to take the focus`,
            async () => (await this.call('focus', Accessibility.query(name, options)))?.done, 5000);
    }

    async text(name, options = {}) {
        const r = await this.call('text', Accessibility.query(name, options));
        return r ? r.text : null;
    }

    // A mouse click in the middle of the control, as the operator would do. (Qt 6.4 answers
    // the AT-SPI press action of a Qt Quick button without clicking it.)
    async click(name, options = {}) {
        const node = await this.waitFor(name, options);
        assert.ok(node.box && node.box[2] > 0 && node.box[3] > 0, `${Accessibility.label(name, options.role)} has a place on screen`);
        const x = Math.round(node.box[0] + node.box[2] / 2);
        const y = Math.round(node.box[1] + node.box[3] / 2);
        await run('xdotool', ['mousemove', String(x), String(y), 'click', '1']);
    }

    // Focuses a field by name, selects what it holds and types over it.
    async type(name, text, options = {}) {
        await this.app.focusWindow();
        await this.focus(name, options);
        await run('xdotool', ['key', '--delay', '30', 'ctrl+a']);
        if (text !== '') await run('xdotool', ['type', '--delay', '15', text]);
    }

    async key(...keys) {
        await run('xdotool', ['key', '--delay', '50', ...keys]);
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

// One flow's world: a private HOME, the accessibility bus, the stand-in and the app's
// configuration for it. `start()` starts (or restarts) the app; `close()` ends everything.
class Session {
    constructor(name) {
        this.name = name;
        this.binary = option('--app');
        this.artifacts = option('--artifacts');
        this.renderer = option('--renderer', process.env.PARLORA_E2E_RENDERER || 'auto');
        if (!['auto', 'software', 'gpu'].includes(this.renderer)) throw new Error(`unknown renderer "${this.renderer}"`);
        fs.mkdirSync(this.artifacts, { recursive: true });
        this.home = fs.mkdtempSync(path.join(os.tmpdir(), `parlora-e2e-${name}-`));
        this.logFile = path.join(this.artifacts, `e2e-${name}-app${this.renderer === 'auto' ? '' : `-${this.renderer}`}.log`);
        fs.writeFileSync(this.logFile, '');
        this.app = null;
        this.service = null;
        this.bus = null;
    }

    async open(serviceOptions = {}) {
        // The accessibility bus of this D-Bus session; Qt finds it through org.a11y.Bus.
        this.bus = spawn(AT_SPI_BUS, ['--launch-immediately'], { stdio: 'ignore' });
        this.service = await startDevService({ visitorIntervalMs: 0, ...serviceOptions });
        this.configFile = path.join(this.home, 'parlora.conf');
        writeAppConfig(this.configFile, this.service.urls);
        if (this.renderer !== 'auto') fs.appendFileSync(this.configFile, `\n[graphics]\nrenderer=${this.renderer}\n`);
        this.env = {
            ...process.env,
            PARLORA_CONFIG: this.configFile,
            HOME: process.env.HOME,
            XDG_CONFIG_HOME: path.join(this.home, 'config'),
            XDG_DATA_HOME: path.join(this.home, 'data'),
            XDG_CACHE_HOME: path.join(this.home, 'cache'),
            QT_QPA_PLATFORM: 'xcb',
            QT_LINUX_ACCESSIBILITY_ALWAYS_ON: '1',
            LANG: 'en_US.UTF-8',
            LC_ALL: 'en_US.UTF-8',
            // Navigation, the live store's counters and the toasts are logged at debug level.
            QT_LOGGING_RULES: 'parlora.navigation.debug=true;parlora.store.debug=true;parlora.feedback.debug=true',
        };
        return this;
    }

    // Starts the app (stopping a running one first), with extra environment if given.
    async start(extraEnv = {}) {
        if (this.app) await this.app.stop();
        this.app = new App(this.binary, { ...this.env, ...extraEnv }, this.logFile);
        return this.app;
    }

    // Signs in through the login page as the operator would: types into the fields found by
    // their accessible names and clicks the button.
    async signIn(login = DEMO_LOGINS[0]) {
        const a11y = this.app.a11y;
        await a11y.type(t('email'), login.email);
        await a11y.type(null, login.password, { role: 'password text' });
        await a11y.click(t('login'), { role: 'push button' });
    }

    traffic(since = 0) {
        return this.service.recorder.list(since);
    }

    http(method, p) {
        return this.traffic().filter((e) => e.kind === 'http' && e.method === method && e.path === p);
    }

    socketIn(name) {
        return this.traffic().filter((e) => e.kind === 'socket' && e.direction === 'in' && e.event === `operator/${name}`);
    }

    // Saves the settled app window as <artifacts>/e2e-<flow>-<label>.png (…-<label>-<renderer>.png
    // when the renderer was set) and returns its path.
    async screenshot(label, { mustSettle = false, ms = 5000 } = {}) {
        const suffix = this.renderer === 'auto' ? '' : `-${this.renderer}`;
        const file = path.join(this.artifacts, `e2e-${this.name}-${label}${suffix}.png`);
        const region = await this.app.geometry();
        fs.writeFileSync(file, await settledScreen(this.home, { mustSettle, ms, region }));
        assert.ok(fs.statSync(file).size > 1000, `the screenshot ${label} holds a picture`);
        return file;
    }

    async close() {
        if (this.app) await this.app.stop();
        if (this.service) await this.service.close();
        if (this.bus) this.bus.kill('SIGTERM');
        fs.rmSync(this.home, { recursive: true, force: true });
    }
}

// Runs one flow in its own session and turns its end into the process's exit status.
// What the X clipboard holds as text ("" when it holds nothing).
async function clipboard() {
    return (await run('xclip', ['-o', '-selection', 'clipboard'], { okCodes: [0, 1] })).stdout;
}

function runFlow(name, flow, serviceOptions = {}) {
    const session = new Session(name);
    (async () => {
        try {
            await session.open(serviceOptions);
            await flow(session);
            console.log(`e2e ${name}: passed`);
        } finally {
            await session.close();
        }
    })().catch((e) => {
        console.error(`e2e ${name}: FAILED: ${e && e.stack ? e.stack : e}`);
        process.exit(1);
    });
}

module.exports = {
    DEMO_LOGINS, WAIT_MS, t, option, run, pause, waitFor, clipboard, tokenStored, settledScreen, wheelInto, expectedCounts,
    App, Accessibility, Session, runFlow,
};
