'use strict';
// End-to-end: the workspace's chat list. The real Parlora against the local stand-in (see
// harness.js), read and driven through the accessibility tree with the mouse.
//
//   node chatlist.e2e.js --app PATH/TO/parlora --artifacts DIR
//
// After signing in it finds each seeded chat on its tab (my, other, lost) by the visitor's
// name, with the tabs' counters and the rows' unread badges as the demo data says; sees a chat
// of the simulated visitor appear without a restart; opens a chat and goes back; switches
// tabs and sections by clicking; keeps a screenshot of every section; and goes offline
// through the own menu.
const assert = require('node:assert/strict');
const { t, run, waitFor, expectedCounts, runFlow } = require('./harness');
const { DEMO_LOGINS } = require('../../tools/devservice/seed');

// The name of every showing control whose name starts with `prefix`.
async function namesStartingWith(a11y, prefix) {
    return (await a11y.dump()).filter((n) => n.name.startsWith(prefix)).map((n) => n.name);
}

// Clicks in the middle of the first showing control whose name starts with `prefix`.
async function clickStartingWith(a11y, prefix) {
    const node = await waitFor(`a control named "${prefix}..."`,
        async () => (await a11y.dump()).find((n) => n.name.startsWith(prefix) && n.box && n.box[2] > 0));
    const x = Math.round(node.box[0] + node.box[2] / 2);
    const y = Math.round(node.box[1] + node.box[3] / 2);
    await run('xdotool', ['mousemove', '--sync', String(x), String(y), 'click', '1']);
    return node;
}

// A chat row reads "visitor name[, +unread], last message[, waiting time]".
function rowOf(names, visitorName) {
    return names.find((n) => n === visitorName || n.startsWith(`${visitorName}, `));
}

runFlow('chatlist', async (session) => {
    const { service } = session;
    const app = await session.start();
    await session.signIn();
    await waitFor('the workspace', () => app.routes().includes('/chats/my'));
    const a11y = app.a11y;

    const seed = service.state.seed;
    const visitorName = (chatKey) => seed.users[seed.chats[chatKey].visitor].name;
    const onTab = (kinds) => seed.chatPlan.filter((c) => kinds.includes(c.expect)).map((c) => c.key);
    const tabs = [
        { label: t('chat_types.my'), chats: onTab(['my', 'my-tab']), shot: 'chats-my' },
        { label: t('chat_types.others'), chats: onTab(['other', 'other-tab']), shot: 'chats-others' },
        { label: t('chat_types.missed'), chats: onTab(['lost']), shot: 'chats-lost' },
    ];
    const hidden = seed.chatPlan.filter((c) => ['hidden', 'none'].includes(c.expect)).map((c) => c.key);

    // 1. The tab counters as the demo data says (a colleague's chat counts as "other" once it
    // has waited 30 s, so the tabs are read once every counter is there).
    const expected = expectedCounts(seed);
    const counters = [expected.my, expected.others, expected.lost];
    await waitFor('the tabs with their counters', async () => {
        const names = await namesStartingWith(a11y, '');
        return tabs.every((tab, i) => names.includes(counters[i] >= 1 ? `${tab.label} ${counters[i]}` : tab.label));
    }, 60000);

    // 2. Each tab, chosen with the mouse, lists its chats and no other, with unread badges.
    for (const [i, tab] of tabs.entries()) {
        await clickStartingWith(a11y, tab.label);
        const names = await waitFor(`the rows of "${tab.label}"`, async () => {
            const all = (await a11y.dump()).map((n) => n.name);
            return tab.chats.every((key) => rowOf(all, visitorName(key))) && all;
        });
        for (const key of tab.chats) {
            const row = rowOf(names, visitorName(key));
            const unread = seed.chats[key].unreadCount;
            assert.equal(row.includes(`, +${unread},`), unread > 0, `the unread badge of ${key} on "${tab.label}": ${row}`);
        }
        const elsewhere = tabs.filter((_, j) => j !== i).flatMap((other) => other.chats).concat(hidden)
            .filter((key) => !tab.chats.some((own) => visitorName(own) === visitorName(key)));
        for (const key of elsewhere) assert.equal(rowOf(names, visitorName(key)), undefined, `${key} is not on "${tab.label}"`);
        await session.screenshot(tab.shot);
    }

    // 3. A visitor arrives and writes: the new chat shows on "my" without a restart.
    await clickStartingWith(a11y, tabs[0].label);
    let arrival;
    for (let step = 0; step < 5; step += 1) {
        const answer = await fetch(`${service.urls.control}/__control/visitor/step`, { method: 'POST' }).then((r) => r.json());
        if (answer.arrived) arrival = answer;
    }
    assert.ok(arrival, 'the simulated visitor arrived');
    const newcomer = `Guest ${arrival.arrived}`;
    await waitFor(`the new chat of ${newcomer}`, async () => rowOf((await a11y.dump()).map((n) => n.name), newcomer));

    // 4. A click on a row opens the chat in place, with the selector; back shows the table.
    const opened = visitorName(tabs[0].chats[0]);
    await clickStartingWith(a11y, `${opened}, `);
    await a11y.waitFor(t('back_to_chats'), { role: 'push button' });
    await a11y.waitFor(opened);
    await session.screenshot('chat-open');
    await a11y.click(t('back_to_chats'), { role: 'push button' });
    await waitFor('the table again', async () => rowOf((await a11y.dump()).map((n) => n.name), newcomer));

    // 5. The sections, chosen in the sidebar with the mouse; each keeps a screenshot.
    const sections = [
        { entry: t('visitors_online'), page: t('visitors_online'), shot: 'section-visitors' },
        { entry: t('chat_history'), page: t('chat_history'), shot: 'section-history' },
        { entry: t('leads'), page: t('leads'), shot: 'section-leads' },
    ];
    for (const section of sections) {
        await clickStartingWith(a11y, section.entry);
        await a11y.waitFor(section.page);
        await session.screenshot(section.shot);
    }
    await clickStartingWith(a11y, t('chats'));
    await waitFor('the chat list again', async () => rowOf((await a11y.dump()).map((n) => n.name), newcomer));
    await session.screenshot('section-chats');

    // 6. The own menu: going offline shows on its ring once the server has the new status.
    const ownName = seed.apiUsers[DEMO_LOGINS[0].userId].name_full;
    const offline = t('offline');
    // (Qt 6.4 reports item delegates as list items whatever role they name.)
    await a11y.click(ownName, { role: 'list item' });
    await a11y.waitFor(t('logout'));
    const offlineItem = await a11y.waitFor(offline);
    assert.ok(!offlineItem.states.includes('checked'), 'the operator starts online');
    assert.ok((await a11y.waitFor(t('online'))).states.includes('checked'), 'the online mark');
    await session.screenshot('own-menu');
    await a11y.click(offline);
    await a11y.waitGone(t('logout'));
    await a11y.click(ownName, { role: 'list item' });
    await waitFor('the offline mark', async () => (await a11y.all((n) => n.name === offline))
        .some((n) => n.states.includes('checked')));
});
