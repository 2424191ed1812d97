'use strict';
// End-to-end: the history and leads sections. The real Parlora against the local stand-in
// (see harness.js), read and driven through the accessibility tree with the mouse.
//
//   node historyleads.e2e.js --app PATH/TO/parlora --artifacts DIR
//
// In the history it filters by a chat widget and a date preset (each a new request from page
// 1 with that filter), opens a chat's archived page with its messages and the chat info panel
// in history mode and comes back to the list as it was, and continues an archived messenger chat as a live one; in
// the leads it pages to page 2 (numbering goes on from 21) and searches a phone number typed
// with blanks, which is sent as its digits alone and finds the lead. Screenshots of both
// sections are kept.
const assert = require('node:assert/strict');
const { t, run, waitFor, runFlow, wheelInto } = require('./harness');

const HISTORY = '/api/chat/client/history/';
const LEADS = '/api/chat/client/offline_messages/';

// The query of the newest request to `path` as "key=value&..." ("" before any).
function lastQuery(session, path) {
    const requests = session.http('GET', path);
    if (!requests.length) return '';
    return requests[requests.length - 1].query.map(([k, v]) => `${k}=${v}`).join('&');
}

async function clickNode(node) {
    const x = Math.round(node.box[0] + node.box[2] / 2);
    const y = Math.round(node.box[1] + node.box[3] / 2);
    await run('xdotool', ['mousemove', '--sync', String(x), String(y), 'click', '1']);
}

runFlow('historyleads', async (session) => {
    const app = await session.start();
    await session.signIn();
    await waitFor('the workspace', () => app.routes().includes('/chats/my'));
    const a11y = app.a11y;

    // 1. The history: its totals, then a widget's chips narrows it, from page 1.
    await a11y.click(t('chat_history'), { role: 'list item' });
    await a11y.waitFor(t('download_chats'));
    const totals = await waitFor('the history totals', async () =>
        (await a11y.dump()).find((n) => n.name.startsWith(`${t('chats_total')}: `)));
    await session.screenshot('history');
    const widget = 'help.example - Help desk';
    const before = session.http('GET', HISTORY).length;
    await a11y.click(widget);
    await waitFor('a history load for the widget', () =>
        session.http('GET', HISTORY).length > before && lastQuery(session, HISTORY).includes('[chat_widget_id]=12'));
    assert.ok(lastQuery(session, HISTORY).includes('[offset]=0'), 'the widget filter starts on page 1');
    await waitFor('the widget chip chosen', async () =>
        (await a11y.all((n) => n.name === widget)).some((n) => n.states.includes('checked')));
    await waitFor('the widget totals', async () =>
        (await a11y.dump()).some((n) => n.name.startsWith(`${t('chats_total')}: `) && n.name !== totals.name));

    // 2. A date preset: the history still asks for a "period", now of the last month.
    await a11y.click(t('month'));
    const monthAgo = new Date();
    monthAgo.setMonth(monthAgo.getMonth() - 1);
    const day = (d) => `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
    await waitFor('a history load for the month', () => lastQuery(session, HISTORY).includes('[date_type]=period')
        && lastQuery(session, HISTORY).includes(`[date_start]=${day(monthAgo)}`));
    await a11y.click(t('all'));

    // 3. A row opens the archived chat over the list; back shows the list as it was.
    // (A chat row, right of the sidebar; Qt 6.4 may report its role as a list item.)
    const row = await waitFor('a history row', async () => (await a11y.dump()).find((n) =>
        ['table row', 'list item', 'row'].includes(n.role) && n.box && n.box[0] > 70 && n.box[2] > 0 && n.name.includes(', ')));
    await clickNode(row);
    const archived = await waitFor('the archived chat', async () =>
        (await a11y.dump()).find((n) => n.name.startsWith(`${t('chat_history')} #`)));
    // Its messages, as the stand-in keeps them, drawn as in a conversation (newest at the bottom).
    const apiId = Number(archived.name.slice(`${t('chat_history')} #`.length));
    assert.equal(session.http('GET', `/api/chat/client/history/info/${apiId}`).length, 1, 'the chat is loaded once');
    const said = session.service.state.historyShow(apiId).chat_messages
        .filter((m) => m.type === 'text' && m.text).map((m) => m.text);
    assert.ok(said.length > 0, 'the archived chat has text messages');
    await a11y.waitFor(said[said.length - 1]);
    // Beside them the chat info panel in history mode: the chat's number, its visitor and the
    // visit, without the live chat's actions.
    const show = session.service.state.historyShow(apiId);
    const visitorName = show.users[show.chat.visitor].name;
    const panel = await a11y.waitFor(`${t('chat_info_x')} #${apiId}`);
    const inPanel = (n) => n.box && n.box[0] >= panel.box[0] && n.box[1] >= panel.box[1]
        && n.box[0] + n.box[2] <= panel.box[0] + panel.box[2] && n.box[1] + n.box[3] <= panel.box[1] + panel.box[3];
    await waitFor('the visitor in the info panel', async () =>
        (await a11y.dump()).some((n) => n.name === visitorName && inPanel(n)));
    await waitFor('the visit in the info panel', async () =>
        (await a11y.dump()).some((n) => n.name.startsWith(`${t('came_to_site')} `) && inPanel(n)));
    assert.ok(!(await a11y.dump()).some((n) => n.name === t('leave_chat')), 'no chat actions on an archived chat');
    assert.equal(session.traffic().filter((e) => e.kind === 'http' && e.path.startsWith('/api/chat/client/info/')).length, 0,
        'the panel asks for nothing more');
    await session.screenshot('archived');
    await a11y.click(t('chat_history'), { role: 'push button' });
    await a11y.waitGone(archived.name);
    await a11y.waitFor(t('download_chats'));

    // 3a. A messenger chat may be continued: the button opens it again as a live chat, which
    // the chat list shows with the operator joining it.
    // (Further down the list: the wheel brings it into view.) A row counts once its middle is on
    // screen, between the list's top and the paginator.
    const paginator = await a11y.waitFor('1', { role: 'push button' });
    const messengerRow = await wheelInto(app, 'a messenger chat in the history', {
        area: [row.box[0], row.box[1], row.box[2], paginator.box[1] - 5 - row.box[1]],
        margin: 0,
        find: (nodes) => nodes.filter((n) => ['table row', 'list item', 'row'].includes(n.role) && n.box
            && n.box[0] > 70 && n.name.includes('Telegram user')),
    });
    await clickNode(messengerRow);
    await a11y.waitFor(t('join_to_chat'), { role: 'push button' });
    await session.screenshot('archived-messenger');
    await a11y.click(t('join_to_chat'), { role: 'push button' });
    const continued = await waitFor('the continue request', () =>
        session.http('POST', '/api/chat/client/history/create_integration_chat')[0]);
    assert.equal(typeof continued.body.chat_id, 'number', 'the continue request names the archived chat');
    await waitFor('the operator joining the continued chat', () =>
        session.http('POST', '/api/chat/client/first_operator_connect_to_chat').length > 0);
    await session.screenshot('continued');
    await a11y.click(t('chat_history'), { role: 'list item' });
    await a11y.waitFor(t('download_chats'));

    // 4. The leads: page 2 numbers on from 21.
    await a11y.click(t('leads'), { role: 'list item' });
    await a11y.waitFor(t('download_leads'));
    await waitFor('lead №1', async () => (await a11y.dump()).some((n) => n.name.startsWith('№1, ')));
    await session.screenshot('leads');
    await a11y.click('2', { role: 'push button' });
    await waitFor('lead №21', async () => (await a11y.dump()).some((n) => n.name.startsWith('№21, ')));
    assert.ok(lastQuery(session, LEADS).includes('[offset]=20'), 'page 2 asks from offset 20');

    // 5. A phone number typed with blanks is sent as its digits and finds the lead.
    await a11y.type(t('search_hint'), '+7 900 000 0011');
    await app.a11y.key('Return');
    await waitFor('a lead search by digits', () => lastQuery(session, LEADS).includes('[text]=79000000011'));
    assert.ok(lastQuery(session, LEADS).includes('[offset]=0'), 'a search starts on page 1');
    await waitFor('the found lead', async () =>
        (await a11y.dump()).some((n) => n.name.startsWith('№1, ') && n.name.includes('+7')));
    await session.screenshot('leads-search');
});
