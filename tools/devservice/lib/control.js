'use strict';
// The control interface for tests and demos, on a port of its own so it never mixes with the
// API: read the recorded traffic, switch every REST answer to 401, push server events, make
// the simulated visitor act, reset the data.
const { readBody, parseJsonBody, sendJson } = require('./http-util');

function createControlHandler({ state, recorder, control, chat, visitorSim, cloud }) {
    const actions = {
        'GET /__control/requests': ({ query }) => ({ status: 200, body: recorder.list(Number(query.get('since')) || 0) }),
        'DELETE /__control/requests': () => {
            recorder.clear();
            return { status: 200, body: { success: true } };
        },
        'POST /__control/fail401': ({ body }) => {
            control.fail401 = body.on !== false;
            return { status: 200, body: { fail401: control.fail401 } };
        },
        'POST /__control/refuseSocket': ({ body }) => {
            control.refuseSocket = body.on !== false;
            return { status: 200, body: { refuseSocket: control.refuseSocket } };
        },
        'POST /__control/emit': ({ body }) => {
            if (typeof body.event !== 'string' || body.event === '') return { status: 422, body: { errors: { event: ['The event field is required.'] } } };
            chat.emit(body.event, body.payload === undefined ? {} : body.payload, body.room);
            return { status: 200, body: { success: true } };
        },
        'POST /__control/disconnect': () => {
            chat.io.disconnectSockets(false);
            return { status: 200, body: { success: true } };
        },
        'POST /__control/visitor/write': ({ body }) => {
            const chatKey = body.chatKey || visitorSim.pickChat();
            const written = chatKey && state.visitorWrites(chatKey, typeof body.text === 'string' ? body.text : visitorSim.nextPhrase());
            return written ? { status: 200, body: { chatKey } } : { status: 404, body: { message: 'No such live chat.' } };
        },
        'POST /__control/visitor/step': () => ({ status: 200, body: visitorSim.step() }),
        // A visitor who only browses arrives on a site (the first widget unless `widgetId`
        // names another), or leaves it again.
        'POST /__control/visitor/arrive': ({ body }) => {
            const id = Number.isInteger(body.id) ? body.id : 700 + Object.keys(state.visitors).length;
            if (state.visitors[String(id)]) return { status: 422, body: { errors: { id: ['The visitor is already on a site.'] } } };
            const widget = state.widgets.find((w) => w.id === body.widgetId) || state.widgets[0];
            const name = typeof body.name === 'string' && body.name !== '' ? body.name : `Guest ${id}`;
            const visitor = state.addVisitor({ id, name, widgetId: widget.id, url: typeof body.url === 'string' ? body.url : `https://${widget.site}/` });
            return { status: 200, body: visitor };
        },
        'POST /__control/visitor/leave': ({ body }) => (state.removeVisitor(body.id)
            ? { status: 200, body: { success: true } }
            : { status: 404, body: { message: 'No such visitor on a site.' } }),
        // The cloud account's realtime database: read a place below its subtree, write as a
        // visitor, revoke every ID token.
        'GET /__control/db': ({ query }) => ({ status: 200, body: cloud.db.value(`${cloud.base}/${query.get('path') || ''}`) }),
        'POST /__control/db/visitor/write': ({ body }) => {
            const chatKey = body.chatKey || visitorSim.pickChat();
            const written = chatKey && cloud.visitorWrites(chatKey, typeof body.text === 'string' ? body.text : visitorSim.nextPhrase());
            return written ? { status: 200, body: { chatKey } } : { status: 404, body: { message: 'No such live chat.' } };
        },
        'POST /__control/db/revoke': () => {
            cloud.db.revokeTokens();
            return { status: 200, body: { success: true } };
        },
        'GET /__control/seed': () => ({
            status: 200,
            body: {
                chatPlan: state.seed.chatPlan,
                onlineVisitors: Object.keys(state.seed.visitors).length,
                logins: state.logins.map((l) => ({ email: l.email, services: l.services })),
            },
        }),
        'POST /__control/reset': () => {
            state.reset();
            cloud.reset();
            recorder.clear();
            control.fail401 = false;
            control.refuseSocket = false;
            return { status: 200, body: { success: true } };
        },
    };

    return async function handle(req, res) {
        const url = new URL(req.url, 'http://stand-in');
        const action = actions[`${req.method} ${url.pathname}`];
        if (!action) {
            sendJson(res, 404, { message: 'Not found.' });
            return;
        }
        try {
            const body = parseJsonBody(req, await readBody(req));
            const answer = action({ body, query: url.searchParams });
            sendJson(res, answer.status, answer.body);
        } catch (e) {
            sendJson(res, e.status || 500, e.body || { message: String(e) });
        }
    };
}

module.exports = { createControlHandler };
