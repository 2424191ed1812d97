'use strict';
// End-to-end: the conversation pane. The real Parlora against the local stand-in (see
// harness.js), read and driven through the accessibility tree, the mouse, the keyboard and the
// X clipboard.
//
//   node conversation.e2e.js --app PATH/TO/parlora --artifacts DIR
//
// After signing in, the operator opens a chat that shows every kind of message (kept as a
// screenshot), then opens a waiting chat, joins it, answers with Enter, sees the visitor's
// reply arrive live, edits the own answer through the message's context menu, pastes a file
// from the file manager's clipboard and sends it (the stand-in receives the upload and the
// file message); with the stand-in answering 401, sends another file and is signed out exactly
// once; and, signed in again with the stand-in still refusing, opens another chat and is
// signed out exactly once.
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn } = require('node:child_process');
const { t, run, waitFor, runFlow } = require('./harness');

const WAITING_CHAT = 'chat-waiting';
const KINDS_CHAT = 'chat-my-active';
const OTHER_CHAT = 'chat-my-read';

// The names of every showing control.
async function names(a11y) {
    return (await a11y.dump()).map((n) => n.name);
}

// Clicks in the middle of the first showing control whose name starts with `prefix`.
async function clickStartingWith(a11y, prefix, button = '1') {
    const node = await waitFor(`a control named "${prefix}..."`,
        async () => (await a11y.dump()).find((n) => n.name.startsWith(prefix) && n.box && n.box[2] > 0));
    const x = Math.round(node.box[0] + node.box[2] / 2);
    const y = Math.round(node.box[1] + node.box[3] / 2);
    await run('xdotool', ['mousemove', '--sync', String(x), String(y), 'click', button]);
    return node;
}

// Puts local files on the X clipboard as a file manager does ("text/uri-list"); xclip keeps
// serving it until another selection owner takes over.
function copyFiles(files) {
    const list = files.map((f) => `file://${f}`).join('\r\n') + '\r\n';
    const xclip = spawn('xclip', ['-selection', 'clipboard', '-t', 'text/uri-list', '-i'], { stdio: ['pipe', 'ignore', 'ignore'] });
    xclip.stdin.end(list);
    return new Promise((resolve, reject) => {
        xclip.on('error', reject);
        xclip.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`xclip ended with ${code}`))));
    });
}

async function control(service, route, body) {
    const answer = await fetch(`${service.urls.control}/__control/${route}`, {
        method: 'POST', headers: { 'content-type': 'application/json' }, body: JSON.stringify(body || {}),
    });
    assert.equal(answer.status, 200, `control ${route}`);
    return answer.json();
}

// The socket requests of one kind for the chat, with their data.
function sent(session, name, chatKey) {
    return session.socketIn(name).filter((e) => e.data && e.data.chatKey === chatKey);
}

runFlow('conversation', async (session) => {
    const { service } = session;
    const app = await session.start();
    await session.signIn();
    await waitFor('the workspace', () => app.routes().includes('/chats/my'));
    const a11y = app.a11y;
    const seed = service.state.seed;
    const visitorName = (chatKey) => seed.users[seed.chats[chatKey].visitor].name;
    const input = t('write_message');

    // 1. A chat with every kind of message: introduction, text with a link, joined note,
    // image, file, audio, pay link, emoji; the read marks of the operator's own messages.
    await clickStartingWith(a11y, `${visitorName(KINDS_CHAT)}, `);
    await a11y.waitFor('My phone is +7 900 111-22-33, e-mail maria@mail.example');
    await a11y.waitFor(input);
    await session.screenshot('message-kinds');
    const list = await a11y.waitFor(t('message'), { role: 'list' });
    // Up to the first message. How far a run of notches carries the list depends on how they
    // fall in time; past its top it cannot go, so more follow until the first message shows.
    await run('xdotool', ['mousemove', '--sync', String(Math.round(list.box[0] + list.box[2] / 2)),
        String(Math.round(list.box[1] + list.box[3] / 2))]);
    const up = () => run('xdotool', ['click', '--repeat', '20', '--delay', '30', '4']);
    await up();
    await waitFor('the first message', async () => {
        if ((await a11y.dump()).some((n) => n.name === 'Hello! Do you deliver to Moscow?')) return true;
        await up();
        return false;
    });
    await session.screenshot('message-kinds-top');

    // 2. The waiting chat: the composer is only the join button until the operator joins.
    await a11y.click(t('back_to_chats'), { role: 'push button' });
    await clickStartingWith(a11y, `${visitorName(WAITING_CHAT)}, `);
    await a11y.waitFor('How do I reset my password?');
    await a11y.waitFor(t('join_to_chat'), { role: 'push button' });
    assert.ok(!(await names(a11y)).includes(input), 'no input before joining');
    await session.screenshot('waiting-chat');
    await a11y.click(t('join_to_chat'), { role: 'push button' });
    await waitFor('the joining call', () => session.http('POST', '/api/chat/client/first_operator_connect_to_chat').length === 1);
    await waitFor('the joining request', () => sent(session, 'connectToChat', WAITING_CHAT).length === 1);
    await a11y.waitFor(input);
    await a11y.waitGone(t('join_to_chat'), { role: 'push button' });

    // 3. An answer sent with Enter reaches the chat server and shows in the list.
    const answer = 'Hello Oleg, open the settings page and choose reset';
    await a11y.type(input, answer);
    await a11y.key('Return');
    const answered = await waitFor('the answer on the wire', () => sent(session, 'message', WAITING_CHAT)
        .find((e) => e.data.data && e.data.data.type === 'text' && e.data.data.text === answer));
    const answerKey = answered.data.data.key;
    assert.ok(answerKey, 'the answer carries its key');
    await a11y.waitFor(answer);
    assert.equal(await a11y.text(input), '', 'the input is empty after sending');

    // 4. The visitor's reply arrives live.
    const reply = 'Thank you, found it!';
    await control(service, 'visitor/write', { chatKey: WAITING_CHAT, text: reply });
    await a11y.waitFor(reply);
    await session.screenshot('answered');

    // 5. Editing the own answer: the message's context menu, the banner, the new text sent as
    // an update of the same message.
    await clickStartingWith(a11y, answer, '3');
    await a11y.click(t('edit'));
    await a11y.waitFor(`${t('edit_message')}: ${answer}`);
    await waitFor('the answer in the input', async () => (await a11y.text(input)) === answer);
    await session.screenshot('editing');
    const edited = 'Hello Oleg, open Settings, then Security, and choose reset';
    await a11y.type(input, edited);
    await a11y.key('Return');
    await waitFor('the edit on the wire', () => sent(session, 'updateMessage', WAITING_CHAT)
        .find((e) => e.data.messageKey === answerKey && e.data.data && e.data.data.text === edited));
    await a11y.waitFor(edited);
    await a11y.waitGone(`${t('edit_message')}: ${answer}`);
    assert.equal(sent(session, 'message', WAITING_CHAT).filter((e) => e.data.data.text === edited).length, 0,
        'the edit makes no new message');

    // 6. A file pasted from the file manager waits in the strip, then goes up and out as a
    // file message.
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'parlora-e2e-files-'));
    const offer = path.join(scratch, 'offer.pdf');
    fs.writeFileSync(offer, '%PDF-1.4\n% the offer\n');
    await copyFiles([offer]);
    await a11y.focus(input);
    await a11y.key('ctrl+v');
    await a11y.waitFor('offer.pdf');
    await session.screenshot('attachment');
    await a11y.click(t('send_message'), { role: 'push button' });
    await waitFor('the upload', () => session.http('POST', '/api/chat/client/upload_file').length === 1);
    await waitFor('the file message', () => sent(session, 'message', WAITING_CHAT)
        .find((e) => e.data.data && e.data.data.type === 'file' && e.data.data.filename === 'offer.pdf'));
    await a11y.waitGone(`${t('cancel')} offer.pdf`);
    await session.screenshot('file-sent');

    // 7. With the stand-in answering 401, the next upload signs the operator out, once.
    await control(service, 'fail401', { on: true });
    const second = path.join(scratch, 'second.pdf');
    fs.writeFileSync(second, '%PDF-1.4\n% the second\n');
    await copyFiles([second]);
    await a11y.focus(input);
    await a11y.key('ctrl+v');
    await a11y.waitFor('second.pdf');
    await a11y.click(t('send_message'), { role: 'push button' });
    await waitFor('the sign-in page', () => app.routes().slice(-1)[0] === '/login');
    await a11y.waitFor(t('email'));
    const afterSignIn = app.routes().slice(app.routes().indexOf('/chats/my'));
    assert.equal(afterSignIn.filter((r) => r === '/login').length, 1, `signed out once: ${afterSignIn.join(' ')}`);
    await control(service, 'fail401', { on: false });
    fs.rmSync(scratch, { recursive: true, force: true });

    // 8. Signed in again, with the stand-in answering 401: opening another chat (the pane asks
    // the REST API about the chat) signs the running app out, once, and nothing before it did.
    await session.signIn();
    await waitFor('the workspace again', () => app.routes().slice(-1)[0] === '/chats/my');
    const otherRow = `${visitorName(OTHER_CHAT)}, `;
    await waitFor('the other chat\'s row', async () => (await a11y.dump()).some((n) => n.name.startsWith(otherRow)));
    const routesBefore = app.routes().length;
    const lastSeq = () => { const all = session.traffic(); return all.length ? all[all.length - 1].seq : 0; };
    const since = lastSeq();
    await control(service, 'fail401', { on: true });
    const refusedCalls = (from) => session.traffic(from).filter((e) => e.kind === 'http' && e.server === 'api' && e.status === 401);
    assert.deepEqual(refusedCalls(since), [], 'nothing was refused before the chat was opened');
    const clicked = lastSeq();
    await clickStartingWith(a11y, otherRow);
    await waitFor('the sign-in page after opening', () => app.routes().slice(-1)[0] === '/login');
    await a11y.waitFor(t('email'));
    const infoPath = `/api/chat/client/info/${seed.chats[OTHER_CHAT].apiId}`;
    assert.ok(refusedCalls(clicked).some((e) => e.method === 'GET' && e.path === infoPath),
        `the opened chat's information was refused: ${refusedCalls(clicked).map((e) => e.path).join(' ')}`);
    const afterOpening = app.routes().slice(routesBefore);
    assert.equal(afterOpening.filter((r) => r === '/login').length, 1, `signed out once on opening: ${afterOpening.join(' ')}`);
    await control(service, 'fail401', { on: false });
});
