'use strict';
// The REST API under "/api", plus the files the API's answers point at (CDN pictures,
// uploaded files) and an empty update feed, all on the API's port.
const crypto = require('crypto');
const path = require('path');
const {
    HttpError, readBody, parseJsonBody, parseMultipart, sendJson, sendBytes, compileRoutes, findRoute,
} = require('./http-util');
const { parseFilter } = require('./filter');
const { redactQuery } = require('./recorder');
const { xlsx, xmlSpreadsheet } = require('./spreadsheet');
const { png } = require('./png');

const MEDIA_TYPES = {
    '.png': 'image/png', '.jpg': 'image/jpeg', '.jpeg': 'image/jpeg', '.gif': 'image/gif', '.webp': 'image/webp',
    '.pdf': 'application/pdf', '.ogg': 'audio/ogg', '.mp3': 'audio/mpeg', '.txt': 'text/plain',
    '.doc': 'application/msword', '.docx': 'application/vnd.openxmlformats-officedocument.wordprocessingml.document',
};

function unprocessable(errors) {
    return { status: 422, body: { message: 'The given data was invalid.', errors } };
}

function requireInt(value, field, errors) {
    if (!Number.isInteger(value)) errors[field] = [`The ${field.replace(/_/g, ' ')} must be an integer.`];
}

function idParam(text) {
    if (!/^\d+$/.test(text)) throw new HttpError(404, { message: 'Not found.' });
    return Number(text);
}

const ok = { status: 200, body: { success: true } };

function createRestHandler({ state, recorder, control, chatServerUrl }) {
    const routes = compileRoutes([
        ['POST', '/api/auth/login', ({ body }) => state.signIn(body)],
        ['GET', '/api/auth/me', ({ token }) => ({ status: 200, body: state.me(token, chatServerUrl()) })],
        ['POST', '/api/chat/client/gcm', ({ body }) => {
            if (typeof body.token !== 'string' || body.token === '') return unprocessable({ token: ['The token field is required.'] });
            state.pushTokens.add(body.token);
            return ok;
        }],
        ['DELETE', '/api/chat/client/gcm', ({ body }) => {
            if (typeof body.token !== 'string' || body.token === '') return unprocessable({ token: ['The token field is required.'] });
            state.pushTokens.delete(body.token);
            return ok;
        }],
        ['GET', '/api/chat/client', () => ({ status: 200, body: state.chatClient() })],
        ['GET', '/api/chat/client/info/:id', ({ params }) => {
            const info = state.chatInfo(idParam(params.id));
            return info ? { status: 200, body: info } : { status: 404, body: { message: 'Chat not found.' } };
        }],
        ['POST', '/api/chat/client/send_to_email', ({ body }) => {
            const errors = {};
            requireInt(body.chat_id, 'chat_id', errors);
            if (typeof body.message !== 'string' || body.message.trim() === '') errors.message = ['The message field is required.'];
            if (Object.keys(errors).length) return unprocessable(errors);
            const info = state.chatInfo(body.chat_id);
            if (!info) return { status: 404, body: { message: 'Chat not found.' } };
            if (!info.visit.email) return { status: 400, body: { message: 'The visitor left no e-mail address.' } };
            return ok;
        }],
        ['POST', '/api/chat/client/upload_file', ({ req, raw, baseUrl }) => {
            const { fields, files } = parseMultipart(req, raw);
            const errors = {};
            if (!/^\d+$/.test(fields.chat_id || '')) errors.chat_id = ['The chat id must be an integer.'];
            if (!files.file) errors.file = ['The file field is required.'];
            if (Object.keys(errors).length) return unprocessable(errors);
            const file = files.file;
            const ext = path.extname(file.filename).toLowerCase();
            const stored = `${crypto.randomBytes(8).toString('hex')}${ext.replace(/[^.a-z0-9]/g, '')}`;
            state.uploads.set(stored, { contentType: file.contentType, data: file.data });
            const image = file.contentType.startsWith('image/');
            return {
                status: 200,
                body: {
                    status: true,
                    file_name: stored,
                    file_original_name: file.filename,
                    file_size: file.data.length,
                    full_path: `/uploads/${stored}`,
                    file_type: image ? 'image' : 'file',
                    mini_path: image ? `/uploads/${stored}` : `${baseUrl}/cdn/icons/${ext.slice(1) || 'file'}.png`,
                },
            };
        }],
        ['POST', '/api/chat/client/first_operator_connect_to_chat', ({ body }) => {
            const errors = {};
            requireInt(body.chatId, 'chatId', errors);
            requireInt(body.userId, 'userId', errors);
            if (typeof body.firstOperator !== 'boolean') errors.firstOperator = ['The first operator field must be true or false.'];
            if (Object.keys(errors).length) return unprocessable(errors);
            const chat = state.findChatByApiId(body.chatId);
            if (!chat) return { status: 404, body: { message: 'Chat not found.' } };
            if (chat.status !== 'work') return { status: 200, body: { success: false, info: 'The chat has already ended.' } };
            return { status: 200, body: { success: true, info: body.firstOperator ? 'You are the first operator in this chat.' : null } };
        }],
        ['GET', '/api/chat/client/history/export', ({ query }) => {
            const list = state.historyList({ ...parseFilter(query), offset: 0, limit: 100000 });
            const rows = [['Id', 'Key', 'Status', 'Widget', 'Created', 'Operators', 'Messages']];
            for (const c of list.chats) rows.push([c.apiId, c.key, c.status, c.widgetId, c.createdAt, c.operators.join(', '), c.messagesCount]);
            return { file: xlsx('Chats', rows), type: 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet', name: 'chats.xlsx' };
        }],
        ['GET', '/api/chat/client/history/info/:id', ({ params }) => {
            const show = state.historyShow(idParam(params.id));
            return show ? { status: 200, body: show } : { status: 404, body: { message: 'Chat not found.' } };
        }],
        ['GET', '/api/chat/client/history', ({ query }) => ({ status: 200, body: state.historyList(parseFilter(query)) })],
        ['GET', '/api/chat/client/offline_messages/export', ({ query }) => {
            const list = state.leadList({ ...parseFilter(query), offset: 0, limit: 100000 });
            const rows = [['Id', 'Form', 'Name', 'Phone', 'E-mail', 'Message', 'Created']];
            for (const l of list.offline_messages) rows.push([l.id, l.type_form, l.name, l.phone, l.email, l.message, l.created_at]);
            return { file: xmlSpreadsheet('Leads', rows), type: 'application/vnd.ms-excel', name: 'leads.xls' };
        }],
        ['GET', '/api/chat/client/offline_messages', ({ query }) => ({ status: 200, body: state.leadList(parseFilter(query)) })],
        ['POST', '/api/chat/client/send_crm', ({ body }) => {
            const errors = {};
            requireInt(body.chat_id, 'chat_id', errors);
            if (!body.data || typeof body.data !== 'object' || Array.isArray(body.data)) errors.data = ['The data field must be an object.'];
            if (Object.keys(errors).length) return unprocessable(errors);
            const chat = state.findChatByApiId(body.chat_id);
            if (!chat) return { status: 404, body: { message: 'Chat not found.' } };
            if (!state.seed.widgetIdsWithIntegrations.includes(chat.widgetId)) return { status: 400, body: { message: 'The widget has no CRM integration.' } };
            return ok;
        }],
        ['POST', '/api/chat/client/visitor/block_ip', ({ body }) => {
            const errors = {};
            requireInt(body.chat_id, 'chat_id', errors);
            if (Object.keys(errors).length) return unprocessable(errors);
            return state.setVisitorBlocked(body.chat_id, true) ? ok : { status: 404, body: { message: 'Chat not found.' } };
        }],
        ['POST', '/api/chat/client/visitor/unblock_ip', ({ body }) => {
            const errors = {};
            requireInt(body.chat_id, 'chat_id', errors);
            if (Object.keys(errors).length) return unprocessable(errors);
            return state.setVisitorBlocked(body.chat_id, false) ? ok : { status: 404, body: { message: 'Chat not found.' } };
        }],
        ['POST', '/api/chat/client/visitor/talk', ({ body }) => {
            const errors = {};
            requireInt(body.visitor, 'visitor', errors);
            if (Object.keys(errors).length) return unprocessable(errors);
            const key = state.visitorTalk(body.visitor);
            return key ? { status: 200, body: { key } } : { status: 404, body: { message: 'The visitor has left.' } };
        }],
        ['POST', '/api/chat/client/history/create_integration_chat', ({ body }) => {
            const errors = {};
            requireInt(body.chat_id, 'chat_id', errors);
            if (Object.keys(errors).length) return unprocessable(errors);
            return state.createIntegrationChat(body.chat_id);
        }],
        ['POST', '/api/chat/client/fast_message', ({ body, apiUser }) => state.createFastMessage(body, apiUser)],
        ['PUT', '/api/chat/client/fast_message/:id', ({ params, body }) => state.updateFastMessage(idParam(params.id), body)],
        ['DELETE', '/api/chat/client/fast_message/:id', ({ params }) => state.deleteFastMessage(idParam(params.id))],
    ]);

    // Files that the API's answers point at.
    function serveFile(req, res, pathname) {
        if (pathname === '/app/v2/appcast.xml') {
            const feed = '<?xml version="1.0" encoding="utf-8"?>\n<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle"><channel><title>Parlora</title></channel></rss>\n';
            sendBytes(res, 200, 'application/xml', Buffer.from(feed));
            return true;
        }
        const upload = /^\/uploads\/([^/]+)$/.exec(pathname);
        if (upload) {
            const file = state.uploads.get(upload[1]);
            if (!file) return false;
            sendBytes(res, 200, file.contentType, file.data);
            return true;
        }
        // The document icons that the site serves for every file extension (and the audio
        // icon of voice messages).
        if (/^\/(common\/images|img\/chat)\/files\/icon-file-[\w-]+@2x\.png$/.test(pathname)) {
            sendBytes(res, 200, 'image/png', png(pathname));
            return true;
        }
        if (pathname.startsWith('/cdn/')) {
            const ext = path.extname(pathname).toLowerCase();
            if (ext === '.png') sendBytes(res, 200, 'image/png', png(pathname));
            else sendBytes(res, 200, MEDIA_TYPES[ext] || 'application/octet-stream', Buffer.from('Parlora demo file\n'));
            return true;
        }
        return false;
    }

    return async function handle(req, res) {
        const url = new URL(req.url, 'http://stand-in');
        const pathname = url.pathname;
        const baseUrl = `http://${req.headers.host}`;
        const auth = /^Bearer (.+)$/.exec(String(req.headers.authorization || ''));
        const token = auth ? auth[1] : undefined;
        const authState = auth ? (state.session(token) ? 'valid' : 'invalid') : 'none';
        let recordedBody;
        let status = 500;
        try {
            if (req.method === 'GET' && serveFile(req, res, pathname)) {
                status = res.statusCode;
                return;
            }
            if (!pathname.startsWith('/api/')) throw new HttpError(404, { message: 'Not found.' });
            const found = findRoute(routes, req.method, pathname);
            if (!found.route) throw new HttpError(found.pathMatched ? 405 : 404, { message: found.pathMatched ? 'Method not allowed.' : 'Not found.' });
            const raw = await readBody(req);
            const isMultipart = String(req.headers['content-type'] || '').startsWith('multipart/');
            const body = isMultipart ? {} : parseJsonBody(req, raw);
            // Sign-in data is never recorded, only which keys were sent.
            recordedBody = pathname === '/api/auth/login'
                ? { keys: Object.keys(body), service_id: body.service_id }
                : (isMultipart ? { multipart: true } : (raw.length ? body : undefined));
            if (control.fail401) throw new HttpError(401, { message: 'Unauthenticated.' });
            const isLogin = pathname === '/api/auth/login';
            if (!isLogin && authState !== 'valid') throw new HttpError(401, { message: 'Unauthenticated.' });
            const answer = await found.route.handler({
                req, raw, body, params: found.params, query: url.searchParams, token, apiUser: state.apiUserByToken(token), baseUrl,
            });
            if (answer.file) {
                status = 200;
                sendBytes(res, 200, answer.type, answer.file, { 'content-disposition': `attachment; filename="${answer.name}"` });
            } else {
                status = answer.status;
                sendJson(res, answer.status, answer.body);
            }
        } catch (e) {
            if (e instanceof HttpError) {
                status = e.status;
                sendJson(res, e.status, e.body);
            } else {
                status = 500;
                console.error('devservice: request failed:', e && e.stack ? e.stack : e);
                sendJson(res, 500, { message: 'Server error.' });
            }
        } finally {
            recorder.http({
                server: 'api', method: req.method, path: pathname, query: redactQuery(url.searchParams), body: recordedBody, auth: authState, status,
            });
        }
    };
}

module.exports = { createRestHandler };
