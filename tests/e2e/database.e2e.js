'use strict';
// End-to-end: the cloud account, whose chats live in the realtime database instead of the chat
// server. The real Parlora against the local stand-in (see harness.js).
//
//   node database.e2e.js --app PATH/TO/parlora --artifacts DIR
//
// It signs in through the login page, waits for the workspace and checks, through the
// stand-in's recorded traffic and the app's log, that the custom token was exchanged once and
// every read and stream carried the exchanged token, and that the chats are classified as the
// demo data says (the 30 s rule included). A visitor's message written into the database then
// reaches the counters, and the re-authentication flag written there signs the operator out.
const assert = require('node:assert/strict');
const { DEMO_LOGINS, waitFor, tokenStored, expectedCounts, runFlow } = require('./harness');
const { CLOUD_ACCOUNT } = require('../../tools/devservice/seed');

const CLOUD = DEMO_LOGINS.find((l) => l.email === 'cloud@parlora.test');
const BASE = `/services/${CLOUD_ACCOUNT.serviceId}/accounts/${CLOUD_ACCOUNT.accountId}`;
const COLLECTIONS = ['chats', 'quick-answers', 'user-keys', 'users', 'visitors', 'visitors-keys'];

runFlow('database', async (session) => {
    const { service } = session;
    const db = () => session.traffic().filter((e) => e.kind === 'http' && e.server === 'db');

    const app = await session.start();
    await waitFor('the login page', () => app.routes().includes('/login'));
    await session.signIn(CLOUD);
    await waitFor('the workspace', () => app.routes().includes('/chats/my'));
    await waitFor('the token in the credential store', tokenStored);

    // 1. The custom token is exchanged once; every read and stream carries its ID token.
    const signIns = db().filter((e) => e.path.endsWith('accounts:signInWithCustomToken'));
    assert.deepEqual(signIns.map((e) => e.status), [200], 'one custom-token exchange');
    const reads = db().filter((e) => e.method === 'GET' && !e.stream).map((e) => e.path);
    for (const name of ['users', 'chats', 'visitors-keys', 'visitors']) {
        assert.equal(reads.filter((p) => p === `${BASE}/${name}.json`).length, 1, `${name} is read once`);
    }
    const streams = await waitFor('a stream per collection', () => {
        const open = db().filter((e) => e.stream);
        return open.length >= COLLECTIONS.length && open;
    });
    assert.deepEqual([...new Set(streams.map((e) => e.path))].sort(), COLLECTIONS.map((n) => `${BASE}/${n}.json`).sort(),
        'one stream per collection');
    for (const e of db().filter((x) => x.method === 'GET')) {
        assert.ok(e.auth.valid && e.auth.signIn === 1, `${e.path} carries the exchanged token`);
    }

    // 2. Classified as the demo data says; a colleague's chat is "other" after its 30 s wait.
    const expected = expectedCounts(service.state.seed);
    const counts = await waitFor('the chat counters', () => app.counts());
    assert.deepEqual(
        { my: counts.my, lost: counts.lost, unreadMessages: counts.unreadMessages, visitors: counts.visitors },
        { my: expected.my, lost: expected.lost, unreadMessages: expected.unreadMessages, visitors: expected.visitors },
        'counters after the first load',
    );
    await session.screenshot('signed-in');
    await waitFor('colleagues\' chats to count as other', () => (app.counts() || {}).others === expected.others, 45000);

    // 3. A visitor writes into the database: the unread counter follows.
    service.cloud.visitorWrites('chat-my-active', 'Are you there?');
    await waitFor('the new unread message', () => (app.counts() || {}).unreadMessages === expected.unreadMessages + 1);

    // 4. The operator flagged for re-authentication in the database is signed out once, and
    // every stream is closed.
    const routesBefore = app.routes().length;
    service.cloud.db.update(`${BASE.slice(1)}/users/op-anna`, { reauth: true });
    await waitFor('the sign-out after the re-authentication flag', () => app.routes().slice(routesBefore).includes('/login'));
    await waitFor('the stored token to be removed', async () => !(await tokenStored()));
    await waitFor('the streams to close', () => service.cloud.db.streams.size === 0);
    assert.deepEqual(app.routes().slice(routesBefore), ['/login'], 'one sign-out to the login page');
});
