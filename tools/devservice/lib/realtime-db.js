'use strict';
// The realtime database of the stand-in's cloud account (the demo account whose
// `use_local_base` is false), with its custom-token sign-in, over the database's own wire:
//
// - POST /identitytoolkit.googleapis.com/v1/accounts:signInWithCustomToken?key=… takes
//   {"token"} (an access token that the REST API issued to an operator of a cloud account) and
//   answers {"idToken", "refreshToken", "expiresIn"}; POST /securetoken.googleapis.com/v1/token
//   refreshes (form-encoded, snake_case answer). These are the paths the platform's emulators
//   use, so the app reaches them through its "cloud/auth_emulator_host" setting.
// - GET/PUT/PATCH/DELETE /<path>.json?auth=<idToken>: reads and writes of the tree; "print=silent"
//   answers 204; {".sv": "timestamp"} becomes the server's time; "X-Firebase-ETag: true" and
//   "if-match" make conditional writes (412 on a mismatch); "orderBy" with "limitToLast" limits
//   a read to the last children by key.
// - GET with "Accept: text/event-stream": a stream of "put" and "patch" events for that place,
//   a "keep-alive" every 30 s, and "auth_revoked" when its token is revoked.
//
// The recorder sees every call without its tokens: for database calls, whether the ID token
// was valid and which sign-in (1, 2, …) it descends from, so tests can check that one exchange
// served every stream.
const crypto = require('crypto');
const { readBody } = require('./http-util');
const { newPushId } = require('./push-id');

const SIGN_IN_PATH = '/identitytoolkit.googleapis.com/v1/accounts:signInWithCustomToken';
const REFRESH_PATH = '/securetoken.googleapis.com/v1/token';
const TOKEN_LIFETIME_S = 3600;

function clone(value) {
    return value === undefined ? undefined : JSON.parse(JSON.stringify(value));
}

function segments(path) {
    return String(path).split('/').filter((s) => s !== '');
}

function isEmpty(value) {
    return value === null || value === undefined || (typeof value === 'object' && !Array.isArray(value) && Object.keys(value).length === 0);
}

// Lists are stored as maps by index, as the database does; nulls and empty maps vanish.
function normalise(value) {
    if (Array.isArray(value)) {
        const out = {};
        value.forEach((v, i) => { out[i] = v; });
        return normalise(out);
    }
    if (value && typeof value === 'object') {
        const out = {};
        for (const [k, v] of Object.entries(value)) {
            const n = normalise(v);
            if (!isEmpty(n)) out[k] = n;
        }
        return out;
    }
    return value;
}

// A map whose keys are 0..n-1 is answered as a list, as the database does.
function present(value) {
    if (value && typeof value === 'object') {
        const keys = Object.keys(value);
        const out = {};
        for (const k of keys) out[k] = present(value[k]);
        if (keys.length && keys.every((k, i) => k === String(i))) return keys.map((k) => out[k]);
        return out;
    }
    return value;
}

function resolveServerValues(value, now) {
    if (value && typeof value === 'object' && !Array.isArray(value)) {
        const keys = Object.keys(value);
        if (keys.length === 1 && keys[0] === '.sv' && value['.sv'] === 'timestamp') return now;
        const out = {};
        for (const k of keys) out[k] = resolveServerValues(value[k], now);
        return out;
    }
    if (Array.isArray(value)) return value.map((v) => resolveServerValues(v, now));
    return value;
}

function setAt(node, path, depth, value) {
    if (depth === path.length) return isEmpty(value) ? null : value;
    const base = node && typeof node === 'object' ? node : {};
    const child = setAt(base[path[depth]], path, depth + 1, value);
    const out = { ...base };
    if (isEmpty(child)) delete out[path[depth]];
    else out[path[depth]] = child;
    return isEmpty(out) ? null : out;
}

function getAt(node, path) {
    let at = node;
    for (const key of path) {
        if (!at || typeof at !== 'object' || !(key in at)) return null;
        at = at[key];
    }
    return at === undefined ? null : at;
}

function startsWith(whole, prefix) {
    return prefix.length <= whole.length && prefix.every((k, i) => whole[i] === k);
}

// The database's order of keys: 32-bit integers first by value, then texts.
function compareKeys(a, b) {
    const ia = /^(0|-?[1-9]\d{0,9})$/.test(a) && Math.abs(Number(a)) <= 2147483647;
    const ib = /^(0|-?[1-9]\d{0,9})$/.test(b) && Math.abs(Number(b)) <= 2147483647;
    if (ia && ib) return Number(a) - Number(b);
    if (ia !== ib) return ia ? -1 : 1;
    return a < b ? -1 : a > b ? 1 : 0;
}

function etagOf(value) {
    return crypto.createHash('sha1').update(JSON.stringify(value === undefined ? null : value)).digest('base64');
}

class RealtimeDb {
    // `customTokenValid(token)` says whether the sign-in takes a custom token.
    constructor({ recorder, customTokenValid, keepAliveMs = 30000, now = () => Date.now() }) {
        this.recorder = recorder;
        this.customTokenValid = customTokenValid;
        this.now = now;
        this.root = null;
        this.idTokens = new Map(); // idToken -> { signIn, expiresAt }
        this.refreshTokens = new Map(); // refreshToken -> signIn
        this.signIns = 0;
        this.streams = new Set();
        this.keepAlive = keepAliveMs > 0 ? setInterval(() => this.sendKeepAlive(), keepAliveMs) : null;
        if (this.keepAlive) this.keepAlive.unref();
    }

    close() {
        if (this.keepAlive) clearInterval(this.keepAlive);
        for (const stream of this.streams) stream.res.end();
        this.streams.clear();
    }

    // ---- the tree ----

    value(path) {
        return clone(getAt(this.root, segments(path)));
    }

    set(path, value) {
        this.write(segments(path), normalise(resolveServerValues(clone(value), this.now())), false);
    }

    update(path, fields) {
        this.write(segments(path), resolveServerValues(clone(fields), this.now()), true);
    }

    write(at, value, isUpdate) {
        if (isUpdate) {
            for (const [key, field] of Object.entries(value)) {
                this.root = setAt(this.root, [...at, ...segments(key)], 0, normalise(field));
            }
        } else {
            this.root = setAt(this.root, at, 0, value);
        }
        this.notify(at, value, isUpdate);
    }

    notify(written, value, isUpdate) {
        for (const stream of this.streams) {
            const listened = stream.path;
            if (startsWith(written, listened)) {
                const rest = written.slice(listened.length);
                this.send(stream, isUpdate ? 'patch' : 'put', { path: `/${rest.join('/')}`, data: present(value) });
                continue;
            }
            if (!startsWith(listened, written)) continue;
            const touched = !isUpdate || Object.keys(value).some((key) => {
                const full = [...written, ...segments(key)];
                return startsWith(full, listened) || startsWith(listened, full);
            });
            if (touched) this.send(stream, 'put', { path: '/', data: present(getAt(this.root, listened)) });
        }
    }

    send(stream, event, data) {
        stream.res.write(`event: ${event}\ndata: ${JSON.stringify(data)}\n\n`);
    }

    sendKeepAlive() {
        for (const stream of this.streams) stream.res.write('event: keep-alive\ndata: null\n\n');
    }

    // Every ID token stops working; open streams hear "auth_revoked" and are closed.
    revokeTokens() {
        this.idTokens.clear();
        for (const stream of this.streams) {
            stream.res.end('event: auth_revoked\ndata: "credential is no longer valid"\n\n');
        }
        this.streams.clear();
    }

    // A visitor's message in a live chat of the account at `base`, as the site's widget writes
    // it: the message, then the chat's last message and counters.
    visitorWrites(base, chatKey, text) {
        const chat = this.value(`${base}/chats/${chatKey}`);
        if (!chat) return false;
        const now = this.now();
        const key = newPushId(now);
        const message = { key, type: 'text', sender: chat.visitor, text, status: 'delivered', sentAt: now };
        this.set(`${base}/chat-messages/${chatKey}/${key}`, message);
        this.update(`${base}/chats/${chatKey}`, {
            lastMessage: { key, sender: chat.visitor, sentAt: now, status: 'delivered', text, target: null, type: 'text' },
            unreadCount: (Number(chat.unreadCount) || 0) + 1,
            messagesCount: (Number(chat.messagesCount) || 0) + 1,
        });
        return true;
    }

    // ---- the wire ----

    tokenInfo(token) {
        const info = token ? this.idTokens.get(token) : undefined;
        if (!info || info.expiresAt < this.now()) return { present: Boolean(token), valid: false };
        return { present: true, valid: true, signIn: info.signIn };
    }

    issue(signIn) {
        const idToken = `id-${crypto.randomBytes(18).toString('hex')}`;
        const refreshToken = `refresh-${crypto.randomBytes(18).toString('hex')}`;
        this.idTokens.set(idToken, { signIn, expiresAt: this.now() + TOKEN_LIFETIME_S * 1000 });
        this.refreshTokens.set(refreshToken, signIn);
        return { idToken, refreshToken };
    }

    handler() {
        return (req, res) => {
            this.handle(req, res).catch((e) => {
                if (!res.headersSent) this.answer(res, 500, { error: String(e) });
            });
        };
    }

    answer(res, status, body, headers = {}) {
        if (status === 204) {
            res.writeHead(204, headers);
            res.end();
            return;
        }
        const text = JSON.stringify(body === undefined ? null : body);
        res.writeHead(status, { 'Content-Type': 'application/json; charset=utf-8', 'Content-Length': Buffer.byteLength(text), ...headers });
        res.end(text);
    }

    async handle(req, res) {
        const url = new URL(req.url, 'http://stand-in');
        const raw = await readBody(req);
        const record = (extra) => this.recorder.http({
            server: 'db', method: req.method, path: url.pathname, query: [...url.searchParams].map(([k, v]) => [k, k === 'auth' || k === 'key' ? '[redacted]' : v]), ...extra,
        });

        if (req.method === 'POST' && url.pathname === SIGN_IN_PATH) {
            let token = '';
            try { token = JSON.parse(raw.toString('utf8')).token || ''; } catch (e) { token = ''; }
            if (!this.customTokenValid(token)) {
                record({ status: 400, auth: { present: token !== '', valid: false } });
                this.answer(res, 400, { error: { code: 400, message: 'INVALID_CUSTOM_TOKEN' } });
                return;
            }
            this.signIns += 1;
            const { idToken, refreshToken } = this.issue(this.signIns);
            record({ status: 200, auth: { present: true, valid: true, signIn: this.signIns } });
            this.answer(res, 200, { kind: 'identitytoolkit#VerifyCustomTokenResponse', idToken, refreshToken, expiresIn: String(TOKEN_LIFETIME_S), isNewUser: false });
            return;
        }
        if (req.method === 'POST' && url.pathname === REFRESH_PATH) {
            const form = new URLSearchParams(raw.toString('utf8'));
            const signIn = this.refreshTokens.get(form.get('refresh_token') || '');
            if (form.get('grant_type') !== 'refresh_token' || !signIn) {
                record({ status: 400, auth: { present: Boolean(form.get('refresh_token')), valid: false } });
                this.answer(res, 400, { error: { code: 400, message: 'INVALID_REFRESH_TOKEN' } });
                return;
            }
            const { idToken, refreshToken } = this.issue(signIn);
            record({ status: 200, auth: { present: true, valid: true, signIn } });
            this.answer(res, 200, { access_token: idToken, expires_in: String(TOKEN_LIFETIME_S), token_type: 'Bearer', refresh_token: refreshToken, id_token: idToken, user_id: 'operator', project_id: 'parlora-demo' });
            return;
        }
        if (!url.pathname.endsWith('.json')) {
            record({ status: 404 });
            this.answer(res, 404, { error: '404 Not Found' });
            return;
        }
        const path = segments(decodeURIComponent(url.pathname.slice(0, -'.json'.length)));
        const auth = this.tokenInfo(url.searchParams.get('auth'));
        const streaming = req.method === 'GET' && String(req.headers.accept || '').includes('text/event-stream');
        if (!auth.valid) {
            record({ status: 401, auth, stream: streaming });
            this.answer(res, 401, { error: 'Permission denied' });
            return;
        }
        if (streaming) {
            record({ status: 200, auth, stream: true });
            res.writeHead(200, { 'Content-Type': 'text/event-stream; charset=utf-8', 'Cache-Control': 'no-cache' });
            const stream = { res, path };
            this.streams.add(stream);
            // The response's close, not the request's: the request has long been read.
            res.on('close', () => this.streams.delete(stream));
            this.send(stream, 'put', { path: '/', data: present(getAt(this.root, path)) });
            return;
        }
        if (req.method === 'GET') {
            let value = getAt(this.root, path);
            const limit = Number(url.searchParams.get('limitToLast'));
            if (limit > 0 && value && typeof value === 'object') {
                const keys = Object.keys(value).sort(compareKeys).slice(-limit);
                value = Object.fromEntries(keys.map((k) => [k, value[k]]));
            }
            const headers = req.headers['x-firebase-etag'] === 'true' ? { ETag: etagOf(present(getAt(this.root, path))) } : {};
            record({ status: 200, auth });
            this.answer(res, 200, present(clone(value)), headers);
            return;
        }
        if (!['PUT', 'PATCH', 'DELETE'].includes(req.method)) {
            record({ status: 405, auth });
            this.answer(res, 405, { error: 'Method not allowed' });
            return;
        }
        let body = null;
        if (req.method !== 'DELETE') {
            try {
                body = JSON.parse(raw.toString('utf8'));
            } catch (e) {
                record({ status: 400, auth });
                this.answer(res, 400, { error: "Invalid data; couldn't parse JSON object." });
                return;
            }
        }
        if (req.method === 'PATCH' && (!body || typeof body !== 'object' || Array.isArray(body))) {
            record({ status: 400, auth });
            this.answer(res, 400, { error: "Invalid data; couldn't parse JSON object." });
            return;
        }
        const current = present(getAt(this.root, path));
        if (req.headers['if-match'] !== undefined && req.headers['if-match'] !== etagOf(current)) {
            record({ status: 412, auth, body: { conditional: true } });
            this.answer(res, 412, current, { ETag: etagOf(current) });
            return;
        }
        const resolved = resolveServerValues(body, this.now());
        if (req.method === 'PATCH') this.write(path, resolved, true);
        else this.write(path, normalise(resolved), false);
        const status = url.searchParams.get('print') === 'silent' ? 204 : 200;
        record({ status, auth, body: req.method === 'DELETE' ? undefined : resolved });
        this.answer(res, status, present(resolved));
    }
}

module.exports = { RealtimeDb, compareKeys };
