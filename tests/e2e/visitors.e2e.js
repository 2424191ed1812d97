'use strict';
// End-to-end: the visitors on the sites. The real Parlora against the local stand-in (see
// harness.js), read and driven through the accessibility tree with the mouse.
//
//   node visitors.e2e.js --app PATH/TO/parlora --artifacts DIR
//
// After signing in the operator opens the visitors section and sees the pills count the
// visitors of the chat widgets she may see, as the demo data says; chooses one widget and sees
// only its visitors, counted; filters those who have not talked; sees a visitor arrive on a site and leave again without a restart; and invites a
// visitor to talk, which lands her in the chat list with that chat open.
const assert = require('node:assert/strict');
const { t, run, waitFor, runFlow } = require('./harness');
const { DEMO_LOGINS } = require('../../tools/devservice/seed');

// Clicks in the middle of the first showing control whose name starts with `prefix`.
async function clickStartingWith(a11y, prefix) {
    const node = await waitFor(`a control named "${prefix}..."`,
        async () => (await a11y.dump()).find((n) => n.name.startsWith(prefix) && n.box && n.box[2] > 0));
    const x = Math.round(node.box[0] + node.box[2] / 2);
    const y = Math.round(node.box[1] + node.box[3] / 2);
    await run('xdotool', ['mousemove', '--sync', String(x), String(y), 'click', '1']);
    return node;
}

async function control(service, path, body) {
    const answer = await fetch(`${service.urls.control}${path}`, {
        method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body || {}),
    });
    assert.equal(answer.status, 200, `${path} answers`);
    return answer.json();
}

runFlow('visitors', async (session) => {
    const { service } = session;
    const app = await session.start();
    await session.signIn();
    await waitFor('the workspace', () => app.routes().includes('/chats/my'));
    const a11y = app.a11y;

    // The visitors the operator may see: those of the enabled widgets that show their online
    // visitors and that she serves.
    const seed = service.state.seed;
    const ownKey = seed.apiUsers[DEMO_LOGINS[0].userId].key;
    const allowed = new Set(seed.widgets
        .filter((w) => Number(w.is_enabled) !== 0 && Number(w.online_visitors_enabled) !== 0
            && seed.userKeys[w.id] && seed.userKeys[w.id][ownKey])
        .map((w) => w.id));
    const visitors = Object.values(seed.visitors).filter((v) => allowed.has(v.chatWidgetId));
    const hidden = Object.values(seed.visitors).filter((v) => !allowed.has(v.chatWidgetId));
    assert.ok(hidden.length > 0, 'the demo has visitors the operator may not see');
    const pills = (all, said) => [`${t('communication_all')} ${all}`, `${t('communication_said')} ${said}`,
        `${t('communication_new')} ${all - said}`];
    const said = visitors.filter((v) => v.said).length;

    // 1. The section, chosen in the sidebar, counts the visitors with its pills.
    await clickStartingWith(a11y, t('visitors_online'));
    for (const pill of pills(visitors.length, said)) await a11y.waitFor(pill);
    const first = visitors[0];
    await a11y.waitFor(first.name);
    await waitFor('a time on the site', async () => (await a11y.dump()).some((n) => n.name.startsWith(`${t('time_on')}: `)));
    await session.screenshot('visitors-all');

    // 2. Choosing a widget lists and counts only its visitors; "all" brings every one back.
    // The widget chosen is not the first listed visitor's, so the rows on screen change.
    const widget = seed.widgets.find((w) => allowed.has(w.id) && w.id !== first.chatWidgetId
        && visitors.some((v) => v.chatWidgetId === w.id));
    assert.ok(widget, 'the demo has visitors on two of the operator\'s widgets');
    const ofWidget = visitors.filter((v) => v.chatWidgetId === widget.id);
    const elsewhere = new Set(visitors.filter((v) => v.chatWidgetId !== widget.id).map((v) => v.name));
    await a11y.click(`${widget.site} - ${widget.name}`, { role: 'push button' });
    for (const pill of pills(ofWidget.length, ofWidget.filter((v) => v.said).length)) await a11y.waitFor(pill);
    await a11y.waitGone(first.name);
    await a11y.waitFor(ofWidget[0].name);
    const shown = (await a11y.dump()).map((n) => n.name).filter((name) => elsewhere.has(name));
    assert.deepEqual(shown, [], 'only the chosen widget\'s visitors are listed');
    await session.screenshot('visitors-widget');
    await a11y.click(t('all'), { role: 'push button' });
    for (const pill of pills(visitors.length, said)) await a11y.waitFor(pill);
    await a11y.waitFor(first.name);

    // 3. The "new" pill shows only those who have not talked; the counters stay.
    await a11y.click(pills(visitors.length, said)[2]);
    const browsing = visitors.filter((v) => !v.said);
    for (const v of browsing) await a11y.waitFor(v.name);
    for (const v of visitors.filter((other) => other.said)) await a11y.waitGone(v.name);
    for (const pill of pills(visitors.length, said)) await a11y.waitFor(pill);

    // 4. A visitor arrives on a site and shows at once; when it leaves, it is gone.
    const newcomer = 'Browsing guest 801';
    await control(service, '/__control/visitor/arrive', { id: 801, name: newcomer, widgetId: [...allowed][0] });
    await a11y.waitFor(newcomer);
    for (const pill of pills(visitors.length + 1, said)) await a11y.waitFor(pill);
    await session.screenshot('visitors-new-arrival');
    await control(service, '/__control/visitor/leave', { id: 801 });
    await a11y.waitGone(newcomer);
    for (const pill of pills(visitors.length, said)) await a11y.waitFor(pill);

    // 5. A visitor of another widget's arrival changes nothing.
    const foreign = seed.widgets.find((w) => !allowed.has(w.id));
    await control(service, '/__control/visitor/arrive', { id: 802, name: 'Partner guest 802', widgetId: foreign.id });
    await control(service, '/__control/visitor/arrive', { id: 803, name: 'Browsing guest 803', widgetId: [...allowed][0] });
    await a11y.waitFor('Browsing guest 803');
    assert.equal((await a11y.dump()).some((n) => n.name === 'Partner guest 802'), false, 'a foreign visitor is not listed');

    // 6. Inviting a visitor to talk opens the new chat in the chat list.
    const invited = browsing[0];
    await a11y.click(`${t('send_message')} ${invited.name}`, { role: 'push button' });
    await a11y.waitFor(t('back_to_chats'), { role: 'push button' });
    await a11y.waitFor(invited.name);
    assert.equal(session.http('POST', '/api/chat/client/visitor/talk').length, 1, 'one invitation reached the service');
    await session.screenshot('visitors-invited-chat');
});
