'use strict';
// End-to-end: signing in and out. The real Parlora against the local stand-in (see harness.js).
//
//   node signin.e2e.js --app PATH/TO/parlora --artifacts DIR
//
// It signs in through the login page found by its accessible names, waits for the workspace,
// checks through the stand-in's recorded traffic and the app's log that the operator, the
// client set-up and the chat server's data were loaded and the chats classified as the demo
// data says, saves a screenshot, then makes the stand-in answer 401 and checks that the app
// signs out once.
const assert = require('node:assert/strict');
const { DEMO_LOGINS, t, waitFor, tokenStored, expectedCounts, runFlow } = require('./harness');

const DEMO = DEMO_LOGINS[0];

runFlow('signin', async (session) => {
    const { service } = session;

    // 1. A first start without a stored token shows the login page, readable by a screen reader.
    let app = await session.start();
    await waitFor('the login page', () => app.routes().includes('/login'));
    await app.a11y.waitFor(t('email'), { role: 'text' });
    await app.a11y.waitFor(null, { role: 'password text' });
    await app.a11y.waitFor(t('login'), { role: 'push button' });
    await session.screenshot('login', { mustSettle: true, ms: 30000 });

    // 2. Sign in as the operator would.
    await session.signIn(DEMO);
    const login = await waitFor('the sign-in request', () => session.http('POST', '/api/auth/login')[0]);
    assert.deepEqual(login.body.keys, ['email', 'password'], 'the sign-in sends e-mail and password only');
    assert.equal(login.status, 200, 'the typed credentials are accepted');

    // 3. The operator, the client set-up and the chat server's data are loaded.
    await waitFor('the workspace', () => app.routes().includes('/chats/my'));
    const me = session.http('GET', '/api/auth/me');
    assert.equal(me.length, 1, 'the operator is loaded once');
    assert.equal(me[0].auth, 'valid');
    assert.equal(me[0].status, 200);
    const client = session.http('GET', '/api/chat/client');
    assert.equal(client.length, 1, 'the client set-up is loaded once');
    assert.equal(client[0].status, 200);
    const connects = session.traffic().filter((e) => e.kind === 'socket' && e.direction === 'connect');
    assert.deepEqual(connects.map((c) => [c.auth, c.transport]), [['valid', 'websocket']], 'one socket with the access token');
    for (const name of ['getAllUsers', 'getAllUserKeys', 'getQuickAnswers', 'getAllChats', 'getAllVisitorsKeys', 'getAllVisitors']) {
        const requests = session.socketIn(name);
        assert.equal(requests.length, 1, `${name} is requested once`);
        assert.ok(requests[0].acked && requests[0].ok, `${name} is answered`);
    }
    assert.equal(session.socketIn('getAllChats')[0].entries, Object.keys(service.state.seed.chats).length);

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
    await session.screenshot('signed-in');
    await waitFor('colleagues\' chats to count as other', () => (app.counts() || {}).others === expected.others, 45000);

    // 5. Once the service refuses the token, the app signs out to the login page once.
    // The app makes no REST call on its own while it idles, so it is restarted: it finds
    // the stored token, asks for the operator, gets 401 and signs out.
    service.control.fail401 = true;
    await app.stop();
    let mark = service.recorder.seq;
    app = await session.start();
    await waitFor('the sign-out to the login page', () => app.routes().includes('/login'));
    // REST calls only: the update feed is read a second after every start, whenever that falls.
    const refused = () => session.traffic(mark).filter((e) => e.kind === 'http' && e.path.startsWith('/api/')).map((e) => [e.method, e.path, e.status]);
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
    app = await session.start();
    await waitFor('the login page after the sign-out', () => app.routes().includes('/login'));
    assert.deepEqual(session.traffic(mark).filter((e) => e.kind === 'http' && e.server === 'api' && e.path.startsWith('/api/')), [], 'no stored token is used');

    // 7. Signed in again (the e-mail is filled in from the last sign-in), the operator's own
    // record flagged for re-authentication signs the running app out once: the login
    // page, the socket closed.
    assert.equal(await app.a11y.text(t('email')), DEMO.email, 'the last e-mail is filled in');
    await session.signIn(DEMO);
    await waitFor('the workspace again', () => app.routes().includes('/chats/my'));
    const logins = session.http('POST', '/api/auth/login');
    assert.equal(logins[logins.length - 1].status, 200, 'the second sign-in is accepted');
    mark = service.recorder.seq;
    const routesBefore = app.routes().length;
    service.state.updateUser({ key: 'op-anna', reauth: true });
    await waitFor('the sign-out after the re-authentication flag', () => app.routes().slice(routesBefore).includes('/login'));
    await waitFor('the socket to close', () => session.traffic(mark).some((e) => e.direction === 'disconnect'));
    await waitFor('the stored token to be removed again', async () => !(await tokenStored()));
    await app.stop();
    assert.deepEqual(app.routes().slice(routesBefore), ['/login'], 'one sign-out to the login page');
    assert.equal(session.traffic(mark).filter((e) => e.direction === 'disconnect').length, 1, 'one socket closed');
    assert.equal(session.traffic(mark).filter((e) => e.direction === 'connect').length, 0, 'no reconnection after the sign-out');
});
