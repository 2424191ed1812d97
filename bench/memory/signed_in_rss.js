'use strict';
// Resident memory of the real Parlora after signing in to the large account (2,000 live chats,
// 5,000 visitors on the sites) of the local stand-in, as an operator would: typed keys on the
// login page, then the workspace with every chat and visitor loaded. Prints the settled RSS
// (no change above 1 MiB for 3 s) and the CPU time the process took until then.
// Run it through measure.sh, which gives it an X display, a D-Bus session and a keyring.
//
//   node signed_in_rss.js --app PATH/TO/parlora [--renderer auto|software|gpu] [--shots DIR]
//       [--breakdown]   (adds the 25 largest mappings' resident memory, dirty and clean)
//       [--smaps FILE]  (keeps the settled process's /proc/PID/smaps there)
// With --shots, the login page and the settled workspace are saved there as PNG files, to
// compare the renderers' pictures.
const { spawn, execFile } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startDevService } = require('../../tools/devservice/lib/service');
const { appConfigText } = require('../../tools/devservice/lib/app-config');
const { DEMO_LOGINS, LARGE_VISITORS } = require('../../tools/devservice/seed');

const WAIT_MS = 60000;

function option(name, fallback) {
    const i = process.argv.indexOf(name);
    if (i !== -1 && process.argv[i + 1]) return process.argv[i + 1];
    if (fallback !== undefined) return fallback;
    throw new Error(`missing ${name}`);
}

function run(cmd, args) {
    return new Promise((resolve, reject) => {
        execFile(cmd, args, { timeout: 10000 }, (error, stdout, stderr) => {
            if (error) reject(new Error(`${cmd} ${args.join(' ')}: ${stderr || error.message}`));
            else resolve(stdout.trim());
        });
    });
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function waitFor(what, probe, ms = WAIT_MS) {
    const end = Date.now() + ms;
    for (;;) {
        const value = await probe();
        if (value) return value;
        if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
        await pause(100);
    }
}

// Resident memory per mapping (file name, [heap], or anonymous), largest first, split into
// what only this process holds dirty (its own data) and clean file pages (shareable, and
// dropped by the kernel under pressure).
function rssByMapping(pid) {
    const sizes = new Map();
    let entry = null;
    for (const line of fs.readFileSync(`/proc/${pid}/smaps`, 'utf8').split('\n')) {
        const head = /^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$/.exec(line);
        if (head) {
            const name = head[1] || '[anonymous]';
            if (!sizes.has(name)) sizes.set(name, { rss: 0, dirty: 0, clean: 0 });
            entry = sizes.get(name);
        }
        const field = /^(Rss|Private_Dirty|Shared_Dirty|Private_Clean|Shared_Clean):\s+(\d+) kB/.exec(line);
        if (!field || !entry) continue;
        const kib = Number(field[2]);
        if (field[1] === 'Rss') entry.rss += kib;
        else if (field[1].endsWith('Dirty')) entry.dirty += kib;
        else entry.clean += kib;
    }
    const mib = (kib) => Math.round(kib / 102.4) / 10;
    return [...sizes].sort((a, b) => b[1].rss - a[1].rss).slice(0, 25)
        .map(([n, e]) => `${path.basename(n)} ${mib(e.rss)} MiB (dirty ${mib(e.dirty)}, clean ${mib(e.clean)})`);
}

function rssKiB(pid) {
    const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
    return Number(/VmRSS:\s+(\d+)/.exec(status)[1]);
}

// User and system CPU time of the process, in milliseconds.
function cpuMs(pid) {
    const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
    const ticks = Number(fields[11]) + Number(fields[12]);
    return (ticks * 1000) / 100;  // USER_HZ is 100 on Linux
}

async function main() {
    const binary = option('--app');
    const renderer = option('--renderer', 'auto');
    const shots = option('--shots', '');
    const shoot = (name) => shots ? run('scrot', ['--overwrite', path.join(shots, `${renderer}-${name}.png`)]) : null;
    const home = fs.mkdtempSync(path.join(os.tmpdir(), 'parlora-rss-'));
    const service = await startDevService({ seed: 'large', visitorIntervalMs: 0 });
    let app;
    try {
        const configFile = path.join(home, 'parlora.conf');
        let config = appConfigText(service.urls);
        if (renderer !== 'auto') config += `\n[graphics]\nrenderer=${renderer}\n`;
        fs.writeFileSync(configFile, config, { mode: 0o600 });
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
        const lines = [];
        app = spawn(binary, [], { env, stdio: ['ignore', 'pipe', 'pipe'] });
        for (const stream of [app.stdout, app.stderr]) {
            let rest = '';
            stream.on('data', (chunk) => {
                rest += chunk.toString('utf8');
                const parts = rest.split('\n');
                rest = parts.pop();
                lines.push(...parts);
            });
        }
        const routes = () => lines.map((l) => /\broute (\/\S*)/.exec(l)).filter(Boolean).map((m) => m[1]);
        const visitors = () => {
            const found = lines.map((l) => /\bcounts .*visitors=(\d+)/.exec(l)).filter(Boolean).pop();
            return found ? Number(found[1]) : 0;
        };

        await waitFor('the login page', () => routes().includes('/login'));
        await pause(1000);  // the page's entrance is over
        await shoot('login');
        const loginKiB = rssKiB(app.pid);
        const window = await waitFor('the main window', () => run('xdotool', ['search', '--onlyvisible', '--pid', String(app.pid)]).then((ids) => ids.split('\n')[0]).catch(() => ''));
        const login = DEMO_LOGINS[0];
        await run('xdotool', ['mousemove', '--window', window, '640', '100']);
        await run('xdotool', ['windowfocus', window]);
        await run('xdotool', ['key', '--delay', '50', 'Tab', 'ctrl+a']);
        await run('xdotool', ['type', '--delay', '20', login.email]);
        await run('xdotool', ['key', '--delay', '50', 'Tab']);
        await run('xdotool', ['type', '--delay', '20', login.password]);
        await run('xdotool', ['key', 'Return']);

        await waitFor('the workspace', () => routes().includes('/chats/my'));
        await waitFor('every visitor loaded', () => visitors() >= LARGE_VISITORS).catch((e) => {
            throw new Error(`${e.message}; last counts: ${lines.filter((l) => /\bcounts /.test(l)).pop()}`);
        });
        const samples = [];
        const settled = await waitFor('the resident memory to settle', async () => {
            samples.push(rssKiB(app.pid));
            await pause(400);
            const last = samples.slice(-8);
            return last.length === 8 && Math.max(...last) - Math.min(...last) < 1024 ? last[last.length - 1] : 0;
        });
        await shoot('workspace');
        const smapsFile = option('--smaps', '');
        if (smapsFile) fs.writeFileSync(smapsFile, fs.readFileSync(`/proc/${app.pid}/smaps`));
        const warnings = lines.filter((l) => /\bwarning\b|QML|qrc:/i.test(l));
        console.log(JSON.stringify({
            renderer,
            rssMiB: Math.round((settled / 1024) * 10) / 10,
            loginPageRssMiB: Math.round((loginKiB / 1024) * 10) / 10,
            cpuMs: cpuMs(app.pid),
            visitors: visitors(),
            largest: process.argv.includes('--breakdown') ? rssByMapping(app.pid) : undefined,
            rendererLine: lines.find((l) => /renderer:/.test(l)) || null,
            warnings: warnings.slice(0, 5),
        }));
    } finally {
        if (app && app.exitCode === null) app.kill('SIGTERM');
        await service.close();
        fs.rmSync(home, { recursive: true, force: true });
    }
}

main().catch((e) => {
    console.error(`rss: FAILED: ${e && e.stack ? e.stack : e}`);
    process.exit(1);
});
