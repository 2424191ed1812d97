'use strict';
// The stand-in's data and every change the REST API and the chat server make to it. Changes
// that operators must see are announced through `onEvent(name, payload, room)`: the chat
// server turns them into socket events (room = a chat key for the events that only the
// sockets inside that chat's channel receive).

const crypto = require('crypto');
const { buildSeed } = require('../seed');
const { newPushId } = require('./push-id');

const MINUTE = 60 * 1000;

function clone(value) {
    return value === undefined ? undefined : JSON.parse(JSON.stringify(value));
}

function widgetJson(w) {
    return { id: w.id, name: w.name, site: w.site, is_enabled: w.is_enabled, online_visitors_enabled: w.online_visitors_enabled };
}

// The chat server's form of a REST quick reply.
function fireFastMessage(fm) {
    let type = 'account';
    if (fm.type === 1) type = 'user';
    else if (fm.site_id !== null && fm.site_id !== undefined) type = 'site';
    return { key: fm.id, accountId: fm.account_id, userId: fm.user_id, siteId: fm.site_id, type, text: fm.message };
}

function dateText(ms) {
    return new Date(ms).toISOString().slice(0, 10);
}

class State {
    // `large` seeds the large account (see seed.js) instead of the demo data alone.
    constructor({ now = Date.now(), onEvent = () => {}, large = false } = {}) {
        this.onEvent = onEvent;
        this.large = large;
        this.reset(now);
    }

    reset(now = Date.now()) {
        const seed = buildSeed(now, { large: this.large });
        this.seed = seed;
        this.logins = seed.logins;
        this.services = seed.services;
        this.apiUsers = seed.apiUsers;
        this.permissionTypes = seed.permissionTypes;
        this.widgets = seed.widgets;
        this.users = seed.users;
        this.userKeys = seed.userKeys;
        this.chats = seed.chats;
        this.messages = seed.messages;
        this.visitors = seed.visitors;
        this.visitorKeys = seed.visitorKeys;
        this.fastMessages = seed.fastMessages;
        this.archive = seed.archive;
        this.visits = seed.visits;
        this.leads = seed.leads;
        this.sessions = new Map(); // token -> { userId, serviceId }
        this.pushTokens = new Set();
        this.uploads = new Map(); // file name -> { contentType, data }
        this.nextId = 10000;
    }

    // ---- sign-in and operator ----

    // Returns { status, body } as the REST API answers POST /auth/login.
    signIn(body) {
        const errors = {};
        const email = typeof body.email === 'string' ? body.email.trim() : '';
        const password = typeof body.password === 'string' ? body.password : '';
        if (email === '') errors.email = ['The email field is required.'];
        else if (!/^[^@\s]+@[^@\s]+$/.test(email)) errors.email = ['The email must be a valid email address.'];
        if (password === '') errors.password = ['The password field is required.'];
        const serviceId = body.service_id;
        if (serviceId !== undefined && serviceId !== null && !Number.isInteger(serviceId)) {
            errors.service_id = ['The service id must be an integer.'];
        }
        if (Object.keys(errors).length) return { status: 422, body: { message: 'The given data was invalid.', errors } };

        const login = this.logins.find((l) => l.email.toLowerCase() === email.toLowerCase() && l.password === password);
        if (!login) {
            return { status: 422, body: { message: 'The given data was invalid.', errors: { email: ['These credentials do not match our records.'] } } };
        }
        let chosen = serviceId;
        if (chosen === undefined || chosen === null) {
            if (login.services.length > 1) {
                return { status: 200, body: { services: login.services.map((id) => this.services.find((s) => s.id === id)) } };
            }
            [chosen] = login.services;
        }
        if (!login.services.includes(chosen)) {
            return { status: 422, body: { message: 'The given data was invalid.', errors: { service_id: ['The selected service is invalid.'] } } };
        }
        const token = crypto.randomBytes(24).toString('hex');
        this.sessions.set(token, { userId: login.userId, serviceId: chosen });
        return { status: 200, body: { token } };
    }

    session(token) {
        return token ? this.sessions.get(token) : undefined;
    }

    me(token, chatServerUrl) {
        const session = this.session(token);
        const user = { ...clone(this.apiUsers[session.userId]), service_id: session.serviceId };
        return {
            user,
            users: Object.values(this.apiUsers).filter((u) => u.account_id === user.account_id).map(clone),
            service: clone(this.services.find((s) => s.id === session.serviceId)),
            token,
            config: { chat_server_url: chatServerUrl },
            permission_types: clone(this.permissionTypes),
        };
    }

    apiUserByToken(token) {
        const session = this.session(token);
        return session && this.apiUsers[session.userId];
    }

    chatClient() {
        const chatWidgets = {};
        for (const w of this.widgets) chatWidgets[w.id] = widgetJson(w);
        return {
            chat_widgets: chatWidgets,
            chat_widget_settings: clone(this.seed.widgetSettings),
            default_settings: clone(this.seed.defaultSettings),
            chat_widget_ids_with_integrations: clone(this.seed.widgetIdsWithIntegrations),
        };
    }

    // ---- REST records ----

    visitorOf(userKey) {
        return this.users[userKey];
    }

    findChatByApiId(apiId) {
        const live = Object.values(this.chats).find((c) => c.apiId === apiId);
        if (live) return live;
        const archived = this.archive.find((a) => a.chat.apiId === apiId);
        return archived && archived.chat;
    }

    restChat(chat) {
        const visitor = this.visitorOf(chat.visitor) || {};
        const integration = Boolean(chat.externalData);
        return {
            id: chat.apiId,
            key: chat.key,
            link: chat.link || null,
            created_at: typeof chat.createdAt === 'number' ? new Date(chat.createdAt).toISOString().replace('T', ' ').slice(0, 19) : chat.createdAt,
            chat_integration_type: integration ? 'telegram' : null,
            chat_integration_name: integration ? 'Telegram' : null,
            integration_id: integration ? 31 : null,
            site_id: chat.siteId,
            chat_widget_id: chat.widgetId,
            visitor_id: visitor.apiVisitorId || 0,
            visit_id: visitor.apiVisitId || 0,
            target_id: integration ? 'channel-1' : null,
            integration_user_id: integration ? 'tg-7001' : null,
            integration_data: integration
                ? { channels: { 'channel-1': { target_id: 'channel-1', target_image_url: '/cdn/telegram.png', target_name: 'Parlora demo bot' } } }
                : { channels: [] },
        };
    }

    visitFor(chat) {
        const visitor = this.visitorOf(chat.visitor) || {};
        const visit = this.visits[visitor.apiVisitId];
        return clone(visit || {
            id: visitor.apiVisitId || 0, ip_place: null, blocked_ip: 0, visit_ip: null, visit_quant: '1', chat_quant: 0,
            last_url: null, phone: null, email: null, utm_campaign: null, utm_content: null, utm_medium: null, utm_source: null,
            utm_term: null, roistat_promo: null, custom_params: [], referrer: null, referrer_host: null, created_at: null,
            vkontakte_url: null, facebook_url: null,
        });
    }

    chatInfo(apiId) {
        const chat = this.findChatByApiId(apiId);
        if (!chat) return undefined;
        return { chat_info: this.restChat(chat), visit: this.visitFor(chat) };
    }

    setVisitorBlocked(apiId, blocked) {
        const chat = this.findChatByApiId(apiId);
        if (!chat) return false;
        const visitor = this.visitorOf(chat.visitor);
        if (visitor && this.visits[visitor.apiVisitId]) this.visits[visitor.apiVisitId].blocked_ip = blocked ? 1 : 0;
        return true;
    }

    // ---- history and leads ----

    inDateRange(createdText, filter, now = Date.now()) {
        const day = String(createdText || '').slice(0, 10);
        const today = dateText(now);
        switch (filter.date_type) {
        case 'today': return day === today;
        case 'yesterday': return day === dateText(now - 24 * 60 * MINUTE);
        case 'week': return day >= dateText(now - 7 * 24 * 60 * MINUTE);
        case 'month': return day >= dateText(now - 30 * 24 * 60 * MINUTE);
        case '3month': return day >= dateText(now - 91 * 24 * 60 * MINUTE);
        case 'period':
            return (!filter.date_start || day >= filter.date_start) && (!filter.date_end || day <= filter.date_end);
        default: return true;
        }
    }

    historyList(filter) {
        const userKeys = (filter.users || []).map((id) => this.apiUsers[id] && this.apiUsers[id].key).filter(Boolean);
        const rates = (filter.rates || []).map(Number);
        const widgetId = filter.chat_widget_id === undefined ? undefined : Number(filter.chat_widget_id);
        const matching = this.archive
            .filter((a) => widgetId === undefined || a.chat.widgetId === widgetId)
            .filter((a) => this.inDateRange(a.chat.createdAt, filter))
            .filter((a) => userKeys.length === 0 || a.chat.operators.some((k) => userKeys.includes(k)))
            .filter((a) => rates.length === 0 || rates.includes(a.rate));
        const offset = Number(filter.offset) || 0;
        const limit = filter.limit === undefined ? 20 : Number(filter.limit);
        const page = matching.slice(offset, offset + limit);
        const users = {};
        for (const a of page) {
            for (const key of [a.chat.visitor, ...a.chat.operators, a.chat.robot]) {
                if (key && this.users[key]) users[key] = clone(this.users[key]);
            }
        }
        return {
            chat_stat: {
                all: matching.length,
                completed: matching.filter((a) => a.chat.status === 'ended' || a.chat.status === 'auto_ended').length,
                lost: matching.filter((a) => a.chat.status === 'lost').length,
            },
            chats: page.map((a) => clone(a.chat)),
            users,
            chat_widgets: this.widgets.map(widgetJson),
        };
    }

    historyShow(apiId) {
        const entry = this.archive.find((a) => a.chat.apiId === apiId);
        if (!entry) return undefined;
        const users = {};
        for (const key of [entry.chat.visitor, ...entry.chat.operators, entry.chat.robot, ...entry.messages.map((m) => m.sender)]) {
            if (key && this.users[key]) users[key] = clone(this.users[key]);
        }
        return {
            chat: clone(entry.chat),
            chat_info: this.restChat(entry.chat),
            users,
            chat_messages: clone(entry.messages),
            visit: this.visitFor(entry.chat),
        };
    }

    leadList(filter) {
        const text = (filter.text || '').toLowerCase();
        const matching = this.leads
            .filter((l) => !text || [l.name, l.phone, l.email, l.message, l.visitor_name].some((v) => v && v.toLowerCase().includes(text))
                // A search of digits alone also finds a phone written with separators.
                || (/^\d+$/.test(text) && l.phone && l.phone.replace(/\D/g, '').includes(text)))
            .filter((l) => this.inDateRange(l.created_at, filter));
        const offset = Number(filter.offset) || 0;
        const limit = filter.limit === undefined ? 20 : Number(filter.limit);
        return { offline_messages: clone(matching.slice(offset, offset + limit)), quant: matching.length };
    }

    // Continues a finished messenger chat as a new live chat.
    createIntegrationChat(apiId) {
        const old = this.findChatByApiId(apiId);
        if (!old) return { status: 404, body: { message: 'Chat not found.' } };
        if (!old.externalData) return { status: 400, body: { message: 'The chat has no messenger integration.' } };
        const key = `chat-continued-${this.nextId}`;
        const chat = this.addLiveChat({ key, visitor: old.visitor, widgetId: old.widgetId, siteId: old.siteId, externalData: old.externalData, link: old.link });
        return { status: 200, body: { chat: this.restChat(chat) } };
    }

    // ---- quick replies ----

    createFastMessage(body, apiUser) {
        const message = typeof body.message === 'string' ? body.message.trim() : '';
        const errors = {};
        if (message === '') errors.message = ['The message field is required.'];
        if (body.type !== 0 && body.type !== 1) errors.type = ['The type must be 0 or 1.'];
        if (Object.keys(errors).length) return { status: 422, body: { message: 'The given data was invalid.', errors } };
        this.nextId += 1;
        const fm = {
            id: this.nextId,
            site_id: Number.isInteger(body.site_id) ? body.site_id : null,
            user_id: body.type === 1 ? apiUser.id : null,
            account_id: apiUser.account_id,
            type: body.type,
            message,
        };
        this.fastMessages[fm.id] = fm;
        this.onEvent('quick-answer.created', { ...fireFastMessage(fm), fastMessageId: String(fm.id) });
        return { status: 201, body: clone(fm) };
    }

    updateFastMessage(id, body) {
        const fm = this.fastMessages[id];
        if (!fm) return { status: 404, body: { message: 'Quick reply not found.' } };
        const message = typeof body.message === 'string' ? body.message.trim() : '';
        if (message === '') return { status: 422, body: { message: 'The given data was invalid.', errors: { message: ['The message field is required.'] } } };
        fm.message = message;
        this.onEvent('quick-answer.updated', { ...fireFastMessage(fm), fastMessageId: String(fm.id) });
        return { status: 200, body: { success: true } };
    }

    deleteFastMessage(id) {
        if (!this.fastMessages[id]) return { status: 404, body: { message: 'Quick reply not found.' } };
        delete this.fastMessages[id];
        this.onEvent('quick-answer.removed', { fastMessageId: String(id) });
        return { status: 200, body: { success: true } };
    }

    // ---- the chat server's data ----

    // The cloud account's subtree of the realtime database: the same data as the chat server's.
    cloudTree() {
        return {
            users: this.allUsers(),
            'user-keys': this.allUserKeys(),
            'quick-answers': this.quickAnswers(),
            chats: this.allChats(),
            'chat-messages': clone(this.messages),
            visitors: this.allVisitors(),
            'visitors-keys': this.allVisitorKeys(),
        };
    }

    allUsers() { return clone(this.users); }

    allUserKeys() { return clone(this.userKeys); }

    quickAnswers() {
        const out = {};
        for (const fm of Object.values(this.fastMessages)) out[fm.id] = fireFastMessage(fm);
        return out;
    }

    allChats() { return clone(this.chats); }

    allVisitors() { return clone(this.visitors); }

    allVisitorKeys() { return clone(this.visitorKeys); }

    // Messages of a chat; with `lastMessageId`, only those after it (keys sort by time).
    chatMessages(chatKey, lastMessageId) {
        const list = this.messages[chatKey] || {};
        const out = {};
        for (const key of Object.keys(list).sort()) {
            if (!lastMessageId || key > lastMessageId) out[key] = clone(list[key]);
        }
        return out;
    }

    chatChanged(chatKey, fields) {
        this.onEvent('chat.updated', { key: chatKey, ...clone(fields) });
    }

    connectToChat(chatKey, userKey) {
        const chat = this.chats[chatKey];
        if (!chat || typeof userKey !== 'string') return false;
        if (!chat.operators.includes(userKey)) chat.operators = [...chat.operators, userKey];
        if (!chat.startedAt) chat.startedAt = Date.now();
        this.chatChanged(chatKey, { operators: chat.operators, startedAt: chat.startedAt });
        return true;
    }

    disconnectFromChat(chatKey, userKey) {
        const chat = this.chats[chatKey];
        if (!chat) return false;
        chat.operators = chat.operators.filter((k) => k !== userKey);
        this.chatChanged(chatKey, { operators: chat.operators });
        return true;
    }

    recount(chat) {
        const list = Object.values(this.messages[chat.key] || {});
        chat.messagesCount = list.length;
        chat.unreadCount = list.filter((m) => this.users[m.sender] && this.users[m.sender].role === 'visitor' && m.status !== 'read').length;
        const last = list.filter((m) => m.type !== 'system').sort((a, b) => (a.key < b.key ? -1 : 1)).pop();
        if (last) {
            chat.lastMessage = {
                key: last.key, sender: last.sender, sentAt: last.sentAt, status: last.status,
                text: last.text || null, target: last.target || null, type: last.type,
            };
        }
    }

    // Stores a message under its key (the sender chose it) and tells the chat's channel.
    addMessage(chatKey, data) {
        const chat = this.chats[chatKey];
        if (!chat || !data || typeof data !== 'object' || typeof data.type !== 'string' || typeof data.sender !== 'string') return false;
        const key = typeof data.key === 'string' && data.key ? data.key : newPushId();
        const message = { ...clone(data), key, sentAt: typeof data.sentAt === 'number' ? data.sentAt : Date.now(), status: data.status || 'sent' };
        if (!this.messages[chatKey]) this.messages[chatKey] = {};
        this.messages[chatKey][key] = message;
        this.recount(chat);
        this.onEvent('message.created', { ...clone(message), chatKey }, chatKey);
        this.chatChanged(chatKey, { lastMessage: chat.lastMessage, unreadCount: chat.unreadCount, messagesCount: chat.messagesCount });
        return true;
    }

    updateMessage(chatKey, messageKey, data) {
        const chat = this.chats[chatKey];
        const message = this.messages[chatKey] && this.messages[chatKey][messageKey];
        if (!chat || !message || !data || typeof data !== 'object') return false;
        Object.assign(message, clone(data), { key: messageKey });
        if ('text' in data) message.editedAt = Date.now();
        this.recount(chat);
        this.onEvent('message.updated', { ...clone(message), chatKey }, chatKey);
        this.chatChanged(chatKey, { lastMessage: chat.lastMessage, unreadCount: chat.unreadCount, messagesCount: chat.messagesCount });
        return true;
    }

    updateChat(chatKey, data) {
        const chat = this.chats[chatKey];
        if (!chat || !data || typeof data !== 'object') return false;
        const allowed = ['status', 'operators', 'noAnswerRequired', 'visitorBlocked', 'userToNotification', 'unreadCount'];
        const changed = {};
        for (const field of allowed) {
            if (field in data) {
                chat[field] = clone(data[field]);
                changed[field] = chat[field];
            }
        }
        this.chatChanged(chatKey, changed);
        return true;
    }

    updateUser(data) {
        if (!data || typeof data.key !== 'string') return false;
        const user = this.users[data.key];
        if (!user) return false;
        const { key, serviceId, accountId, ...fields } = data;
        Object.assign(user, clone(fields));
        this.onEvent('user.updated', clone(user));
        return true;
    }

    // The typing event that the other operators receive, or nothing for a bad request.
    printing(chatKey, data) {
        if (!this.chats[chatKey] || !data || typeof data.userKey !== 'string') return undefined;
        return { chatKey, userKey: data.userKey, type: data.type === undefined ? null : data.type, message: data.message === undefined ? null : data.message };
    }

    // ---- visitors ----

    // Adds a live chat without operators; announces it to every operator.
    addLiveChat({ key, visitor, widgetId, siteId, externalData = null, link = null }) {
        this.nextId += 1;
        const now = Date.now();
        const chat = {
            key, siteId, apiId: this.nextId, widgetId, visitor, robot: 'robot-1', link, status: 'work', operators: [],
            createdAt: now, startedAt: null, userActivity: null, userText: null, userToNotification: null,
            noAnswerRequired: false, lastMessage: null, unreadCount: 0, messagesCount: 0, visitorBlocked: false, externalData,
        };
        this.chats[key] = chat;
        this.messages[key] = {};
        this.onEvent('chat.created', clone(chat));
        const entry = Object.values(this.visitors).find((v) => `visitor-${v.apiVisitorId}` === visitor);
        if (entry && !entry['chatСreated']) {
            entry['chatСreated'] = true;
            entry.chatKey = key;
            this.onEvent('visitor.updated', { apiVisitorId: entry.apiVisitorId, 'chatСreated': true, chatKey: key });
        }
        return chat;
    }

    // An operator invites a visitor on a site to talk: opens (or returns) the visitor's chat.
    visitorTalk(apiVisitorId) {
        const visitor = this.visitors[String(apiVisitorId)];
        if (!visitor) return undefined;
        const existing = Object.values(this.chats).find((c) => c.visitor === `visitor-${apiVisitorId}` && c.status === 'work');
        if (existing) return existing.key;
        const widget = this.widgets.find((w) => w.id === visitor.chatWidgetId);
        return this.addLiveChat({ key: `chat-invite-${apiVisitorId}-${this.nextId + 1}`, visitor: `visitor-${apiVisitorId}`, widgetId: visitor.chatWidgetId, siteId: widget ? widget.siteId : 0, link: visitor.currentUrl }).key;
    }

    // A visitor arrives on a site: a realtime user, a visitor record and its key.
    addVisitor({ id, name, widgetId, url }) {
        const now = Date.now();
        const key = `visitor-${id}`;
        const user = { key, apiVisitId: id + 9000, apiVisitorId: id, lastActiveAt: now, role: 'visitor', name, photo: '', online: true, hasEmail: false, visitUrl: url, integrationType: null, integrationSubType: null };
        this.users[key] = user;
        this.onEvent('user.created', clone(user));
        const visitor = {
            apiVisitId: id + 9000, apiVisitorId: id, autoInvite: false, chatKey: '', chatWidgetId: widgetId, 'chatСreated': false,
            color: '#9575CD', createdAt: now, currentUrl: url, hits: 1, ip: '198.51.100.7', lastActiveAt: now, location: 'Vologda, Russia',
            name, email: '', online: true, phone: '', photo: '', said: false, params: [],
        };
        this.visitors[String(id)] = visitor;
        this.visitorKeys[String(id)] = { widgetId: String(widgetId), apiVisitorId: String(id), online: 'true' };
        this.onEvent('visitor.created', clone(visitor));
        this.onEvent('visitor-key.created', clone(this.visitorKeys[String(id)]));
        return visitor;
    }

    removeVisitor(id) {
        const key = `visitor-${id}`;
        if (!this.visitors[String(id)]) return false;
        delete this.visitors[String(id)];
        delete this.visitorKeys[String(id)];
        if (this.users[key]) {
            this.users[key].online = false;
            this.onEvent('user.updated', clone(this.users[key]));
        }
        this.onEvent('visitor.deleted', { apiVisitorId: id });
        this.onEvent('visitor-key.deleted', { apiVisitorId: id });
        return true;
    }

    // A visitor writes in a chat, shown first as typing.
    visitorWrites(chatKey, text) {
        const chat = this.chats[chatKey];
        if (!chat) return false;
        this.onEvent('chat.printing', { chatKey, userKey: chat.visitor, type: null, message: null });
        const visitor = this.visitors[String((this.users[chat.visitor] || {}).apiVisitorId)];
        if (visitor && !visitor.said) {
            visitor.said = true;
            this.onEvent('visitor.updated', { apiVisitorId: visitor.apiVisitorId, said: true });
        }
        return this.addMessage(chatKey, { type: 'text', sender: chat.visitor, text, status: 'delivered', sentAt: Date.now(), key: newPushId() });
    }
}

module.exports = { State, fireFastMessage, widgetJson };
