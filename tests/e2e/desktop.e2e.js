'use strict';
// Desktop integration seen from outside the app: the presence keep-alive in the stand-in's
// recorded traffic (at once, then every 10 s, and none after the sign-out), and the desktop
// notification that a visitor's message raises, read from a fake notification server on this
// flow's own D-Bus session.
const assert = require('node:assert/strict');
const { spawn } = require('node:child_process');
const path = require('node:path');
const readline = require('node:readline');
const { DEMO_LOGINS, pause, runFlow, waitFor } = require('./harness');

const DEMO = DEMO_LOGINS[0];
const PERIOD_MS = 10000;

// fake_notifications.py: every notification it is asked to show, in order.
function startNotificationServer() {
    const proc = spawn('/usr/bin/python3', [path.join(__dirname, 'fake_notifications.py')], {
        stdio: ['ignore', 'pipe', 'inherit'],
    });
    const server = { proc, ready: false, shown: [] };
    readline.createInterface({ input: proc.stdout }).on('line', (line) => {
        const message = JSON.parse(line);
        if (message.ready) server.ready = true;
        else server.shown.push(message);
    });
    return server;
}

runFlow('desktop', async (session) => {
    const notifications = startNotificationServer();
    try {
        await waitFor('the fake notification server', () => notifications.ready);
        const app = await session.start();
        await waitFor('the login page', () => app.routes().includes('/login'));
        await session.signIn(DEMO);
        await waitFor('the workspace', () => app.routes().includes('/chats/my'));

        // 1. The keep-alive: the operator's key, service and account, no bearer, at once and
        // then every 10 s.
        const keepAlives = () => session.http('GET', '/operator/setOnline');
        await waitFor('the first keep-alive', () => keepAlives().length >= 1);
        const first = keepAlives()[0];
        assert.deepEqual(first.query, [['key', 'op-anna'], ['serviceId', '1'], ['accountId', '7']], 'keep-alive query');
        assert.equal(first.auth, 'none', 'no bearer on the keep-alive');
        assert.equal(first.status, 200);
        await waitFor('two more keep-alives', () => keepAlives().length >= 3, 3 * PERIOD_MS + 5000);
        const times = keepAlives().map((e) => e.time);
        for (let i = 1; i < 3; i++) {
            const gap = times[i] - times[i - 1];
            assert.ok(gap > PERIOD_MS - 1500 && gap < PERIOD_MS + 3000, `keep-alive ${i} came ${gap} ms after the one before`);
        }

        // 2. A visitor writes in a chat of the operator: one notification with the visitor's
        // name as title and the text, escaped, as body (the server renders markup).
        const before = notifications.shown.length;
        assert.ok(session.service.state.visitorWrites('chat-my-active', 'Is the <b>blue</b> one & the red one in stock?'));
        await waitFor('the notification', () => notifications.shown.length > before);
        await pause(2000);  // nothing more follows
        const shown = notifications.shown.slice(before);
        assert.equal(shown.length, 1, 'one notification');
        assert.equal(shown[0].app, 'Parlora');
        assert.equal(shown[0].summary, 'Maria');
        assert.equal(shown[0].body, 'Is the &lt;b&gt;blue&lt;/b&gt; one &amp; the red one in stock?');
        assert.ok(shown[0].actions.includes('default'), 'a click on it opens the chat');

        // 3. Signed out (the operator's record asks for re-authentication): the keep-alive stops.
        const routesBefore = app.routes().length;
        session.service.state.updateUser({ key: 'op-anna', reauth: true });
        await waitFor('the sign-out', () => app.routes().slice(routesBefore).includes('/login'));
        await pause(1000);  // a request already under way may still arrive
        const afterSignOut = keepAlives().length;
        await pause(PERIOD_MS + 2000);
        assert.equal(keepAlives().length, afterSignOut, 'no keep-alive after the sign-out');
    } finally {
        notifications.proc.kill('SIGTERM');
    }
});
