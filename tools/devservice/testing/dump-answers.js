#!/usr/bin/env node
'use strict';
// Prints one JSON object holding the stand-in's answers to every read the app makes (REST
// bodies and the chat server's loads), so the app's own record readers can be run over them.
const { start, call, signIn, connect, request } = require('./helpers');

async function main() {
    const service = await start();
    try {
        const token = await signIn(service);
        const get = async (path) => {
            const res = await call(service.urls.api, 'GET', path, { token });
            if (res.status !== 200) throw new Error(`GET ${path}: ${res.status}`);
            return res.body;
        };
        const post = async (path, body) => (await call(service.urls.api, 'POST', path, { token, body })).body;
        const answers = {
            services: (await call(service.urls.api, 'POST', '/api/auth/login', { body: { email: 'boris@parlora.test', password: 'parlora-demo' } })).body,
            me: await get('/api/auth/me'),
            client: await get('/api/chat/client'),
            chatInfo: await get('/api/chat/client/info/1011'),
            firstConnect: await post('/api/chat/client/first_operator_connect_to_chat', { chatId: 1003, firstOperator: true, userId: 7 }),
            history: await get('/api/chat/client/history/?filter[offset]=0&filter[limit]=100'),
            historyShow: await get('/api/chat/client/history/info/1012'),
            leads: await get('/api/chat/client/offline_messages/?filter[offset]=0&filter[limit]=100'),
            fastMessage: await post('/api/chat/client/fast_message', { id: null, site_id: 1, user_id: null, account_id: null, type: 0, message: 'New reply' }),
            integrationChat: await post('/api/chat/client/history/create_integration_chat', { chat_id: 2005 }),
        };
        const socket = await connect(service, token);
        for (const name of ['getAllUsers', 'getAllUserKeys', 'getQuickAnswers', 'getAllChats', 'getAllVisitors', 'getAllVisitorsKeys']) {
            answers[name] = await request(socket, name);
        }
        answers.chatMessages = {};
        for (const chatKey of Object.keys(answers.getAllChats)) {
            answers.chatMessages[chatKey] = await request(socket, 'getChatMessages', { chatKey, lastMessageId: null });
        }
        socket.close();
        process.stdout.write(JSON.stringify(answers));
    } finally {
        await service.close();
    }
}

main().catch((e) => {
    console.error(e && e.stack ? e.stack : e);
    process.exit(1);
});
