'use strict';
// End-to-end: the quick-replies panel, the chat info panel and the send-to-CRM dialog. The real
// Parlora against the local stand-in (see harness.js), driven through the accessibility tree,
// the keyboard and the mouse.
//
//   node info.e2e.js --app PATH/TO/parlora --artifacts DIR
//
// The demo operator opens her chat, opens the quick replies with "/", moves the highlight with
// the arrow keys and picks a reply with Enter, sends it; creates a reply (the stand-in
// announces it back and the panel lists it once); sees the info panel with the visitor card
// and copies the chat link; invites the colleague, blocks and unblocks the visitor, and sends
// the chat to the CRM. Every action is checked in the stand-in's recorded traffic.
const assert = require('node:assert/strict');
const { t, run, waitFor, clipboard, runFlow } = require('./harness');

const PANEL = 'Быстрые ответы';

async function clickStartingWith(a11y, prefix) {
    const node = await waitFor(`a control named "${prefix}..."`,
        async () => (await a11y.dump()).find((n) => n.name.startsWith(prefix) && n.box && n.box[2] > 0));
    const x = Math.round(node.box[0] + node.box[2] / 2);
    const y = Math.round(node.box[1] + node.box[3] / 2);
    await run('xdotool', ['mousemove', '--sync', String(x), String(y), 'click', '1']);
}

runFlow('info', async (session) => {
    const { service } = session;
    const app = await session.start();
    await session.signIn();
    await waitFor('the workspace', () => app.routes().includes('/chats/my'));
    const a11y = app.a11y;
    const seed = service.state.seed;
    const chat = seed.chats['chat-my-active'];
    const visitor = seed.users[chat.visitor];

    // 1. The chat opens with the info panel beside the conversation.
    await clickStartingWith(a11y, `${visitor.name}, `);
    await a11y.waitFor(`${t('chat_info_x')} #${chat.apiId}`);
    await a11y.waitFor(visitor.name, { role: 'label' }).catch(() => a11y.waitFor(visitor.name));
    // The panel asked the REST API about the chat as it opened.
    assert.ok(session.http('GET', `/api/chat/client/info/${chat.apiId}`).length >= 1, 'the chat information was asked for');

    // 2. "/" opens the quick replies; Down moves the highlight, Enter picks that reply.
    await app.focusWindow();
    await a11y.focus(t('write_message'));
    await a11y.key('slash');
    const rows = await waitFor('the quick replies', async () => {
        const items = (await a11y.dump()).filter((n) => n.role === 'list item' && n.box && n.box[2] > 0
            && Object.values(seed.fastMessages).some((fm) => fm.message === n.name));
        return items.length >= 2 && items;
    });
    await session.screenshot('quick-replies');
    await a11y.key('Down');
    await a11y.key('Return');
    const picked = rows[1].name;
    await waitFor('the picked reply in the input', async () => (await a11y.text(t('write_message'))) === picked);
    await a11y.waitGone(PANEL, { role: 'list' });
    const sentBefore = session.traffic().length;
    await a11y.key('Return');
    await waitFor('the reply sent to the chat server', () => session.traffic(sentBefore).some(
        (e) => e.kind === 'socket' && e.direction === 'in' && JSON.stringify(e.data || {}).includes(picked)));

    // 3. A new reply: created on the server, announced back, listed once.
    await a11y.key('slash');
    await a11y.click('Создать');
    await a11y.type('Текст быстрого ответа', 'Reply made in the test');
    await a11y.click('Сохранить');
    await waitFor('the created reply in the list', async () =>
        (await a11y.dump()).filter((n) => n.name === 'Reply made in the test' && n.role === 'list item').length === 1);
    assert.equal(session.http('POST', '/api/chat/client/fast_message').length, 1);
    await waitFor('the stand-in announcing the reply', () => session.traffic().some(
        (e) => e.kind === 'socket' && e.direction === 'out' && String(e.event).includes('quick-answer.created')));
    await session.screenshot('quick-reply-created');
    await a11y.key('Escape');
    await a11y.waitGone('Сохранить');
    await a11y.key('Escape');
    await a11y.waitGone(PANEL, { role: 'list' });

    // 4. The info panel: the chat link copied. (The "Link copied" popover stays a second, less
    // than one look at the screen may take on a busy machine: the clipboard is what counts.)
    await a11y.click(t('link_to_chat'));
    await waitFor('the chat link on the clipboard', async () => (await clipboard()) === chat.link);
    await session.screenshot('info-panel');

    // 5. The colleague invited from the operators bar.
    const since = session.traffic().length;
    await a11y.click(t('invite_operator'));
    const boris = seed.users['op-boris'];
    await a11y.click(boris.name, { role: 'list item' }).catch(() => a11y.click(boris.name));
    // The chat has no invitation list (every operator of its widget sees it): the invitation
    // is the message naming Boris.
    await waitFor('the invitation sent', () => session.traffic(since).some((e) => {
        const sent = JSON.stringify(e.data || e.body || {});
        return sent.includes('"invitation"') && sent.includes('"op-boris"');
    }));
    await waitFor('the invitation stored', () => Object.values(service.state.messages['chat-my-active'])
        .some((m) => m.type === 'invitation' && m.target === 'op-boris'));

    // 6. Block, then unblock the visitor.
    const toast = async (title, action) => {
        const since = app.lines.length;
        await action();
        await waitFor(`the toast "${title}"`, () => app.toasted(title, since));
    };
    await toast(t('visitor_blocked'), () => a11y.click(t('block_user')));
    assert.equal(session.http('POST', '/api/chat/client/visitor/block_ip').length, 1);
    await toast(t('visitor_unlocked'), () => a11y.click(t('unblock_user')));
    assert.equal(session.http('POST', '/api/chat/client/visitor/unblock_ip').length, 1);

    // 7. The CRM dialog, prefilled with the visitor's name, sent.
    // (In English the dialog's title and the panel's button read alike: the dialog is known by
    // its send button.)
    await a11y.click(t('send_to_crm'), { role: 'push button' });
    await a11y.waitFor(t('crm_modal.send'), { role: 'push button' });
    await session.screenshot('crm-dialog');
    await toast(t('crm_modal.dialog_sended_crm'), () => a11y.click(t('crm_modal.send')));
    const crm = session.http('POST', '/api/chat/client/send_crm');
    assert.equal(crm.length, 1);
    assert.equal(crm[0].body.chat_id, chat.apiId);
    assert.equal(crm[0].body.data.name, visitor.name);
    await a11y.waitGone(t('crm_modal.send'), { role: 'push button' });
});
