'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { DEMO, COLLEAGUE, start, call, signIn } = require('../testing/helpers');

test('REST API of the stand-in', async (t) => {
    const service = await start();
    t.after(() => service.close());
    const api = (method, path, options) => call(service.urls.api, method, path, options);
    const control = (method, path, options) => call(service.urls.control, method, path, options);

    await t.test('sign-in answers a token, a list of services or field errors', async () => {
        const cases = [
            { name: 'demo operator', body: { email: DEMO.email, password: DEMO.password }, status: 200, token: true },
            { name: 'e-mail in other letter case', body: { email: DEMO.email.toUpperCase(), password: DEMO.password }, status: 200, token: true },
            { name: 'wrong password', body: { email: DEMO.email, password: 'nope' }, status: 422, errors: ['email'] },
            { name: 'unknown e-mail', body: { email: 'nobody@parlora.test', password: DEMO.password }, status: 422, errors: ['email'] },
            { name: 'empty fields', body: { email: '', password: '' }, status: 422, errors: ['email', 'password'] },
            { name: 'no body keys', body: {}, status: 422, errors: ['email', 'password'] },
            { name: 'not an e-mail', body: { email: 'demo', password: DEMO.password }, status: 422, errors: ['email'] },
            { name: 'service id as text', body: { email: DEMO.email, password: DEMO.password, service_id: '1' }, status: 422, errors: ['service_id'] },
            { name: 'two services', body: { email: COLLEAGUE.email, password: COLLEAGUE.password }, status: 200, services: [1, 2] },
            { name: 'chosen service', body: { email: COLLEAGUE.email, password: COLLEAGUE.password, service_id: 2 }, status: 200, token: true },
            { name: 'service of someone else', body: { email: DEMO.email, password: DEMO.password, service_id: 2 }, status: 422, errors: ['service_id'] },
        ];
        for (const c of cases) {
            const res = await api('POST', '/api/auth/login', { body: c.body });
            assert.equal(res.status, c.status, c.name);
            if (c.token) assert.match(res.body.token, /^[0-9a-f]{48}$/, c.name);
            if (c.errors) {
                assert.deepEqual(Object.keys(res.body.errors).sort(), [...c.errors].sort(), c.name);
                for (const messages of Object.values(res.body.errors)) {
                    assert.ok(messages.length > 0 && messages.every((m) => typeof m === 'string'), c.name);
                }
            }
            if (c.services) {
                assert.equal(res.body.token, undefined, c.name);
                assert.deepEqual(res.body.services.map((s) => s.id), c.services, c.name);
                for (const s of res.body.services) assert.deepEqual(Object.keys(s), ['id', 'name', 'logo_path', 'cabinet_logo_path']);
            }
        }
    });

    await t.test('a body that is not JSON is refused', async () => {
        const res = await api('POST', '/api/auth/login', { body: '{"email":' });
        assert.equal(res.status, 400);
    });

    await t.test('the operator data carries the chat server address and the same token', async () => {
        const token = await signIn(service);
        const res = await api('GET', '/api/auth/me', { token });
        assert.equal(res.status, 200);
        assert.equal(res.body.token, token);
        assert.equal(res.body.user.key, 'op-anna');
        assert.equal(res.body.user.email, DEMO.email);
        assert.equal(res.body.user.account.use_local_base, true);
        assert.equal(res.body.config.chat_server_url, service.urls.chat);
        assert.equal(res.body.service.id, res.body.user.service_id);
        assert.ok(res.body.permission_types.some((p) => p.system_name === 'FUNCTION_CHAT_LEAD_LIST' && p.role_type === res.body.user.role));
        assert.deepEqual(res.body.users.map((u) => u.key), ['op-anna', 'op-boris']);
    });

    await t.test('the colleague signed in to the second service gets that service', async () => {
        const token = await signIn(service, COLLEAGUE, { service_id: 2 });
        const me = await api('GET', '/api/auth/me', { token });
        assert.equal(me.body.service.id, 2);
        assert.equal(me.body.user.service_id, 2);
        assert.equal(me.body.user.key, 'op-boris');
    });

    await t.test('every call but the sign-in needs a valid bearer token', async () => {
        const token = await signIn(service);
        const calls = [
            ['GET', '/api/auth/me'],
            ['GET', '/api/chat/client'],
            ['POST', '/api/chat/client/gcm', { token: 'push' }],
            ['DELETE', '/api/chat/client/gcm', { token: 'push' }],
            ['GET', '/api/chat/client/info/1001'],
            ['GET', '/api/chat/client/history/?filter[offset]=0'],
            ['GET', '/api/chat/client/offline_messages/'],
            ['POST', '/api/chat/client/visitor/talk', { visitor: 511 }],
            ['DELETE', '/api/chat/client/fast_message/21'],
        ];
        const badHeaders = [
            ['none', {}],
            ['unknown token', { authorization: 'Bearer 0000' }],
            ['token without the Bearer prefix', { authorization: token }],
            ['other scheme', { authorization: `Token ${token}` }],
        ];
        for (const [method, path, body] of calls) {
            for (const [label, headers] of badHeaders) {
                const res = await api(method, path, { body, headers });
                assert.equal(res.status, 401, `${method} ${path} with ${label}`);
            }
        }
        assert.equal((await api('GET', '/api/chat/client/info/1001', { token })).status, 200);
    });

    await t.test('the 401 switch makes every REST call answer 401 until it is turned off', async () => {
        const token = await signIn(service);
        await control('POST', '/__control/fail401', { body: { on: true } });
        assert.equal((await api('GET', '/api/auth/me', { token })).status, 401);
        assert.equal((await api('POST', '/api/auth/login', { body: { email: DEMO.email, password: DEMO.password } })).status, 401);
        await control('POST', '/__control/fail401', { body: { on: false } });
        assert.equal((await api('GET', '/api/auth/me', { token })).status, 200);
    });

    await t.test('recorded traffic keeps no password, token or header', async () => {
        await control('DELETE', '/__control/requests');
        const token = await signIn(service);
        await api('POST', '/api/chat/client/gcm', { token, body: { token: 'push-token-123' } });
        const log = await control('GET', '/__control/requests');
        const text = JSON.stringify(log.body);
        for (const secret of [DEMO.password, token, 'push-token-123']) assert.ok(!text.includes(secret), `log holds ${secret}`);
        const login = log.body.find((e) => e.path === '/api/auth/login');
        assert.deepEqual(login.body.keys, ['email', 'password']);
        const gcm = log.body.find((e) => e.path === '/api/chat/client/gcm');
        assert.equal(gcm.auth, 'valid');
        assert.equal(gcm.status, 200);
    });

    await t.test('unknown paths and methods are told apart', async () => {
        const token = await signIn(service);
        assert.equal((await api('GET', '/api/nothing', { token })).status, 404);
        assert.equal((await api('PATCH', '/api/chat/client', { token })).status, 405);
        assert.equal((await api('GET', '/api/chat/client/info/abc', { token })).status, 404);
        assert.equal((await api('GET', '/api/chat/client/info/999999', { token })).status, 404);
    });

    await t.test('history and leads follow the filter query', async () => {
        const token = await signIn(service);
        const leads = await api('GET', '/api/chat/client/offline_messages/?filter[offset]=20&filter[limit]=20&filter[text]&filter[date_type]&filter[date_start]&filter[date_end]', { token });
        assert.equal(leads.body.quant, 27);
        assert.equal(leads.body.offline_messages.length, 7);
        const search = await api('GET', `/api/chat/client/offline_messages/?filter[offset]=0&filter[limit]=20&filter[text]=${encodeURIComponent('order 1503')}`, { token });
        assert.deepEqual(search.body.offline_messages.map((l) => l.id), [703]);

        const all = await api('GET', '/api/chat/client/history/?filter[offset]=0&filter[limit]=20&filter[chat_widget_id]&filter[date_type]&filter[date_start]&filter[date_end]', { token });
        assert.equal(all.body.chats.length, 20);
        assert.equal(all.body.chat_stat.all, all.body.chat_stat.completed + all.body.chat_stat.lost);
        for (const chat of all.body.chats) {
            for (const key of [chat.visitor, ...chat.operators]) assert.ok(all.body.users[key], `user ${key} of ${chat.key}`);
        }
        const widget = await api('GET', '/api/chat/client/history/?filter[offset]=0&filter[limit]=100&filter[chat_widget_id]=12', { token });
        assert.ok(widget.body.chats.length > 0 && widget.body.chats.every((c) => c.widgetId === 12));
        const rated = await api('GET', '/api/chat/client/history/?filter[offset]=0&filter[limit]=100&filter[rates][]=5&filter[rates][]=4&filter[users][]=102', { token });
        assert.ok(rated.body.chats.length > 0);
        assert.ok(rated.body.chats.every((c) => c.operators.includes('op-boris')));

        const show = await api('GET', `/api/chat/client/history/info/${all.body.chats[0].apiId}`, { token });
        assert.equal(show.status, 200);
        assert.equal(show.body.chat.key, all.body.chats[0].key);
        assert.ok(show.body.chat_messages.every((m) => typeof m.type === 'string' && typeof m.sender === 'string'));
        assert.ok(Array.isArray(show.body.visit.custom_params));
    });

    await t.test('exports answer a workbook and a spreadsheet', async () => {
        const token = await signIn(service);
        const history = await api('GET', '/api/chat/client/history/export?filter%5Boffset%5D=0&filter%5Blimit%5D=20', { token });
        assert.equal(history.status, 200);
        assert.equal(history.body.subarray(0, 2).toString(), 'PK');
        assert.ok(history.body.includes(Buffer.from('chat-archive-1<')), 'rows of the history in the sheet');
        const leads = await api('GET', '/api/chat/client/offline_messages/export?filter%5Btext%5D=lead2', { token });
        assert.match(leads.headers.get('content-type'), /ms-excel/);
        assert.ok(leads.body.toString().includes('lead2@mail.example'));
    });

    await t.test('an uploaded file is answered with its record and served back', async () => {
        const token = await signIn(service);
        const form = new FormData();
        form.append('chat_id', '1001');
        form.append('file', new Blob([Buffer.from('hello file')], { type: 'text/plain' }), 'note.txt');
        const res = await fetch(`${service.urls.api}/api/chat/client/upload_file`, { method: 'POST', body: form, headers: { authorization: `Bearer ${token}` } });
        assert.equal(res.status, 200);
        const body = await res.json();
        assert.equal(body.status, true);
        assert.equal(body.file_original_name, 'note.txt');
        assert.equal(body.file_size, 10);
        const file = await fetch(service.urls.api + body.full_path);
        assert.equal(await file.text(), 'hello file');

        const noFile = new FormData();
        noFile.append('chat_id', '1001');
        const bad = await fetch(`${service.urls.api}/api/chat/client/upload_file`, { method: 'POST', body: noFile, headers: { authorization: `Bearer ${token}` } });
        assert.equal(bad.status, 422);
        assert.ok((await bad.json()).errors.file);
    });

    await t.test('chat actions check their bodies', async () => {
        const token = await signIn(service);
        const cases = [
            ['POST', '/api/chat/client/send_to_email', { chat_id: 1001, message: 'Answer' }, 200],
            ['POST', '/api/chat/client/send_to_email', { chat_id: '1001', message: 'Answer' }, 422],
            ['POST', '/api/chat/client/send_to_email', { chat_id: 1002, message: 'Answer' }, 400],
            ['POST', '/api/chat/client/first_operator_connect_to_chat', { chatId: 1003, firstOperator: true, userId: 7 }, 200],
            ['POST', '/api/chat/client/first_operator_connect_to_chat', { chatId: 1003, firstOperator: 'yes', userId: 7 }, 422],
            ['POST', '/api/chat/client/send_crm', { chat_id: 1001, data: { name: 'Maria', phone: '', email: '', comment: '' } }, 200],
            ['POST', '/api/chat/client/send_crm', { chat_id: 1003, data: { name: 'Oleg' } }, 400],
            ['POST', '/api/chat/client/send_crm', { chat_id: 1001, data: [] }, 422],
            ['POST', '/api/chat/client/visitor/block_ip', { chat_id: 1001 }, 200],
            ['POST', '/api/chat/client/visitor/unblock_ip', { chat_id: 1001 }, 200],
            ['POST', '/api/chat/client/visitor/block_ip', {}, 422],
            ['POST', '/api/chat/client/history/create_integration_chat', { chat_id: 1012 }, 400],
            ['POST', '/api/chat/client/fast_message', { id: null, site_id: null, user_id: null, account_id: null, type: 0, message: '' }, 422],
            ['PUT', '/api/chat/client/fast_message/99999', { message: 'x' }, 404],
        ];
        for (const [method, path, body, status] of cases) {
            const res = await api(method, path, { token, body });
            assert.equal(res.status, status, `${method} ${path} ${JSON.stringify(body)}`);
        }
        const blocked = await api('POST', '/api/chat/client/visitor/block_ip', { token, body: { chat_id: 1003 } });
        assert.equal(blocked.status, 200);
        assert.equal((await api('GET', '/api/chat/client/info/1003', { token })).body.visit.blocked_ip, 1);
        const integration = await api('POST', '/api/chat/client/history/create_integration_chat', { token, body: { chat_id: 2005 } });
        assert.equal(integration.status, 200);
        assert.equal(typeof integration.body.chat.key, 'string');
    });
});
