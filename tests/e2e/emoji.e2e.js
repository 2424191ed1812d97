'use strict';
// End-to-end: the emoji picker and the selection across messages. The real Parlora against the
// local stand-in (see harness.js), read and driven through the accessibility tree and the mouse.
//
//   node emoji.e2e.js --app PATH/TO/parlora --artifacts DIR
//
// In a chat the operator has joined: the picker opens from the composer's emoji button on the
// empty recents tab, an emoji picked from the smileys and a waving hand in a skin tone chosen
// by a long press go into the input (a screenshot of the picker with its tone bar is kept) and
// are sent to the visitor; then a drag from the middle of one message to the middle of the
// next and Ctrl+C put both pieces on the clipboard, one per line.
const assert = require('node:assert/strict');
const { t, run, waitFor, clipboard, runFlow, wheelInto } = require('./harness');

const GRINNING = '\u{1F600}';
const WAVE_NAME = 'Waving Hand Sign';
const WAVE_MEDIUM = '\u{1F44B}\u{1F3FD}';

function centre(node) {
    return [Math.round(node.box[0] + node.box[2] / 2), Math.round(node.box[1] + node.box[3] / 2)];
}

// The smallest showing control with this name: a message's text rather than its bubble.
async function textOf(a11y, name) {
    const nodes = await waitFor(`the message "${name}"`, async () => {
        const found = (await a11y.dump()).filter((n) => n.name === name && n.box && n.box[2] > 0);
        return found.length ? found : null;
    });
    return nodes.sort((a, b) => a.box[2] * a.box[3] - b.box[2] * b.box[3])[0];
}

runFlow('emoji', async (session) => {
    const { service } = session;
    const app = await session.start();
    await session.signIn();
    await waitFor('the workspace', () => app.routes().includes('/chats/my'));
    const a11y = app.a11y;
    // The whole screen: beside the chat info panel the conversation keeps the room to show the
    // messages the selection is dragged over.
    await app.resize(1440, 900);
    await app.focusWindow();

    // A chat Anna has joined: its row opens the conversation with the composer.
    const chatKey = 'chat-my-read';
    const seed = service.state.seed;
    const visitorName = seed.users[seed.chats[chatKey].visitor].name;
    const row = await waitFor(`the row of ${visitorName}`, async () => (await a11y.dump())
        .find((n) => n.name.startsWith(`${visitorName}, `) && n.box && n.box[2] > 0));
    await run('xdotool', ['mousemove', '--sync', ...centre(row).map(String), 'click', '1']);
    await a11y.waitFor(t('write_message'));

    // 1. The picker opens on the recents tab, empty the first time.
    const input = t('write_message');
    await a11y.click('Emoji', { role: 'push button' });
    await a11y.waitFor('No Recents');

    // 2. A smiley picked goes into the input at its cursor.
    await a11y.click('Smileys & People', { role: 'page tab' });
    await a11y.click('Grinning Face');
    await waitFor('the emoji in the input', async () => (await a11y.text(input)) === GRINNING);

    // 3. A long press on the waving hand (scrolled into the grid) opens its tones; the picker
    // with the tone bar is kept as a screenshot, and the medium tone goes in after the smiley.
    const grid = await a11y.waitFor('Smileys & People', { role: 'list' });
    // The press goes to the cell's middle: that much of it must show, clear of the grid's edges.
    const wave = await wheelInto(app, 'the waving hand in the grid', {
        area: grid.box,
        within: { name: 'Smileys & People', role: 'list' },
        find: (nodes) => nodes.filter((n) => n.name === WAVE_NAME),
    });
    const [waveX, waveY] = centre(wave);
    await run('xdotool', ['mousemove', '--sync', String(waveX), String(waveY), 'mousedown', '1']);
    await a11y.waitFor(`${WAVE_NAME}: Medium Skin Tone`);
    await run('xdotool', ['mouseup', '1']);
    await session.screenshot('picker-tones');
    await a11y.click(`${WAVE_NAME}: Medium Skin Tone`);
    await waitFor('the toned hand in the input', async () => (await a11y.text(input)) === GRINNING + WAVE_MEDIUM);
    await a11y.waitGone(`${WAVE_NAME}: Medium Skin Tone`);

    // 4. The picker closes and the message goes out with both emoji as its text.
    await a11y.click('Emoji', { role: 'push button' });
    await a11y.waitGone('Smileys & People', { role: 'page tab' });
    await a11y.click(t('send_message'), { role: 'push button' });
    await waitFor('the message at the stand-in', () => Object.values(service.state.messages[chatKey])
        .some((m) => m.type === 'text' && m.text === GRINNING + WAVE_MEDIUM));
    await waitFor('the input emptied', async () => (await a11y.text(input)) === '');

    // 5. A drag from the middle of the visitor's question to the middle of Anna's answer, then
    // Ctrl+C: the two pieces on two lines.
    const first = 'Is the red one still in stock?';
    const second = 'Yes, three left.';
    const from = await textOf(a11y, first);
    const to = await textOf(a11y, second);
    // Inside the words of the first lines (a bubble is often wider than its text, and beside
    // the chat info panel the question wraps): the question's "one", the answer's "three".
    const firstLine = (node) => Math.min(centre(node)[1], node.box[1] + 9);
    const fromX = from.box[0] + 100;
    const toX = to.box[0] + 50;
    const fromY = firstLine(from);
    const toY = firstLine(to);
    await run('xdotool', ['mousemove', '--sync', String(fromX), String(fromY), 'mousedown', '1']);
    for (let step = 1; step <= 8; step += 1) {
        const x = Math.round(fromX + ((toX - fromX) * step) / 8);
        const y = Math.round(fromY + ((toY - fromY) * step) / 8);
        await run('xdotool', ['mousemove', '--sync', String(x), String(y)]);
    }
    await run('xdotool', ['mouseup', '1']);
    await session.screenshot('selection');
    await a11y.key('ctrl+c');
    const copied = await waitFor('the selection on the clipboard', async () => {
        const text = await clipboard();
        return text.includes('\n') && text;
    });
    const lines = copied.split('\n');
    assert.equal(lines.length, 2, `two lines: ${JSON.stringify(copied)}`);
    assert.ok(lines[0].length > 0 && first.endsWith(lines[0]) && lines[0] !== first, `the end of the question: ${JSON.stringify(lines[0])}`);
    assert.ok(lines[1].length > 0 && second.startsWith(lines[1]) && lines[1] !== second, `the start of the answer: ${JSON.stringify(lines[1])}`);
});
