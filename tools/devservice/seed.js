'use strict';
// The demo data of the local stand-in: one service whose account uses the chat server, two
// operators, a few widgets, live chats in every state, messages of every kind, visitors,
// leads, the chat history and quick replies. Everything the stand-in serves starts here;
// times are laid out backwards from `now` so the demo always looks fresh.
//
// The sign-in data below is demo data of a local stand-in, not a secret: README quotes it.

const { pushIdAt } = require('./lib/push-id');

const DEMO_LOGINS = [
    // The demo operator: one service, so signing in yields a token at once.
    { email: 'demo@parlora.test', password: 'parlora-demo', userId: 101, services: [1] },
    // The colleague belongs to two services, so signing in asks to choose one first.
    { email: 'boris@parlora.test', password: 'parlora-demo', userId: 102, services: [1, 2] },
    // The demo operator of the cloud account: the same people and chats, served by the
    // realtime database instead of the chat server.
    { email: 'cloud@parlora.test', password: 'parlora-demo', userId: 103, services: [3] },
];

const MINUTE = 60 * 1000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

// Keys of the realtime users.
const ANNA = 'op-anna';
const BORIS = 'op-boris';
const ROBOT = 'robot-1';

const SERVICES = [
    { id: 1, name: 'Parlora Demo', logo_path: '/cdn/logo-demo.png', cabinet_logo_path: '/cdn/cabinet-demo.png' },
    { id: 2, name: 'Parlora Partners', logo_path: '/cdn/logo-partners.png', cabinet_logo_path: '/cdn/cabinet-partners.png' },
    { id: 3, name: 'Parlora Cloud', logo_path: '/cdn/logo-demo.png', cabinet_logo_path: '/cdn/cabinet-demo.png' },
];

// Where the cloud account's data lives in the realtime database: services/3/accounts/8.
const CLOUD_ACCOUNT = { serviceId: 3, accountId: 8 };

const ACCOUNT_ID = 7;
const ROLE_OPERATOR = 2;

const PERMISSION_TYPES = [
    { id: 1, system_name: 'FUNCTION_CHAT_LEAD_LIST', role_type: ROLE_OPERATOR },
    { id: 2, system_name: 'FUNCTION_CHAT_HISTORY', role_type: ROLE_OPERATOR },
    { id: 3, system_name: 'FUNCTION_CHAT_EXPORT', role_type: ROLE_OPERATOR },
];

function apiUser(id, key, email, nameFull, serviceId, grantedFunctions) {
    return {
        id,
        key,
        account_id: ACCOUNT_ID,
        to_user_id: null,
        service_id: serviceId,
        email,
        name_full: nameFull,
        logo_path: `/cdn/avatars/${key}.png`,
        account: { use_local_base: true },
        real_online: 1,
        online_visitor_enabled: 1,
        permissions: grantedFunctions.map((functionId, i) => ({ id: id * 10 + i, function_id: functionId, user_id: id })),
        role: ROLE_OPERATOR,
    };
}

// The REST API's view of the operators, by id.
function apiUsers() {
    return {
        101: apiUser(101, ANNA, 'demo@parlora.test', 'Anna Demo', 1, [1, 2, 3]),
        102: apiUser(102, BORIS, 'boris@parlora.test', 'Boris Colleague', 1, [2]),
        103: {
            ...apiUser(103, ANNA, 'cloud@parlora.test', 'Anna Cloud', CLOUD_ACCOUNT.serviceId, [1, 2, 3]),
            account_id: CLOUD_ACCOUNT.accountId,
            account: { use_local_base: false },
        },
    };
}

// widget id -> widget, with the site each belongs to.
const WIDGETS = [
    { id: 11, name: 'Shop', site: 'shop.example', is_enabled: 1, online_visitors_enabled: 1, siteId: 1 },
    { id: 12, name: 'Help desk', site: 'help.example', is_enabled: 1, online_visitors_enabled: '1', siteId: 2 },
    { id: 13, name: 'Partner portal', site: 'partners.example', is_enabled: 1, online_visitors_enabled: 0, siteId: 3 },
    { id: 14, name: 'Old landing', site: 'old.example', is_enabled: 0, online_visitors_enabled: 0, siteId: 4 },
];

function realtimeUsers(now) {
    const users = {
        [ANNA]: {
            key: ANNA, apiId: 101, role: 'operator', name: 'Anna', photo: `/cdn/avatars/${ANNA}.png`,
            position: 'Senior operator', online: true, lastActiveAt: now - MINUTE,
            aliases: { 12: { name: 'Anna (help desk)', photo: null, position: 'Support' } },
        },
        [BORIS]: {
            key: BORIS, apiId: 102, role: 'operator', name: 'Boris', photo: 'false',
            position: 'Operator', online: true, lastActiveAt: now - 3 * MINUTE,
        },
        [ROBOT]: { key: ROBOT, role: 'robot', name: 'Parlora bot', photo: '', online: true },
    };
    for (const v of VISITORS) {
        users[v.key] = {
            key: v.key, apiVisitId: v.visitId, apiVisitorId: v.id, lastActiveAt: now - v.idleMinutes * MINUTE,
            role: 'visitor', name: v.name, photo: '', online: v.online, hasEmail: v.email !== '',
            visitUrl: v.url, integrationType: v.integrationType || null, integrationSubType: v.integrationSubType || null,
        };
    }
    return users;
}

// The visitors of the demo; `online` decides "my" against "lost" for chats without operators.
const VISITORS = [
    { key: 'visitor-501', id: 501, visitId: 9501, name: 'Maria', email: 'maria@mail.example', phone: '+7 900 111-22-33', online: true, widget: 11, url: 'https://shop.example/cart', idleMinutes: 1, location: 'Moscow, Russia', ip: '203.0.113.11', said: true },
    { key: 'visitor-502', id: 502, visitId: 9502, name: 'Guest 502', email: '', phone: '', online: true, widget: 11, url: 'https://shop.example/', idleMinutes: 2, location: 'Kazan, Russia', ip: '203.0.113.12', said: true },
    { key: 'visitor-503', id: 503, visitId: 9503, name: 'Oleg', email: 'oleg@mail.example', phone: '', online: true, widget: 12, url: 'https://help.example/faq', idleMinutes: 4, location: 'Perm, Russia', ip: '203.0.113.13', said: true },
    { key: 'visitor-504', id: 504, visitId: 9504, name: 'Guest 504', email: '', phone: '', online: false, widget: 12, url: 'https://help.example/pricing', idleMinutes: 40, location: 'Tula, Russia', ip: '203.0.113.14', said: true },
    { key: 'visitor-505', id: 505, visitId: 9505, name: 'Irina', email: 'irina@mail.example', phone: '+7 900 555-66-77', online: false, widget: 11, url: 'https://shop.example/delivery', idleMinutes: 55, location: 'Omsk, Russia', ip: '203.0.113.15', said: true },
    { key: 'visitor-506', id: 506, visitId: 9506, name: 'Telegram user', email: '', phone: '', online: true, widget: 11, url: 'https://t.me/parlora_demo_bot', idleMinutes: 3, location: '', ip: '203.0.113.16', said: true, integrationType: 'telegram' },
    { key: 'visitor-507', id: 507, visitId: 9507, name: 'Guest 507', email: '', phone: '', online: true, widget: 12, url: 'https://help.example/contacts', idleMinutes: 5, location: 'Samara, Russia', ip: '203.0.113.17', said: true },
    { key: 'visitor-508', id: 508, visitId: 9508, name: 'Guest 508', email: '', phone: '', online: true, widget: 13, url: 'https://partners.example/', idleMinutes: 2, location: 'Sochi, Russia', ip: '203.0.113.18', said: true },
    { key: 'visitor-509', id: 509, visitId: 9509, name: 'Guest 509', email: '', phone: '', online: true, widget: 11, url: 'https://shop.example/catalog', idleMinutes: 1, location: 'Ufa, Russia', ip: '203.0.113.19', said: true },
    { key: 'visitor-510', id: 510, visitId: 9510, name: 'Guest 510', email: '', phone: '', online: true, widget: 12, url: 'https://help.example/', idleMinutes: 7, location: 'Kirov, Russia', ip: '203.0.113.20', said: true },
    // Two visitors who browse without a chat.
    { key: 'visitor-511', id: 511, visitId: 9511, name: 'Guest 511', email: '', phone: '', online: true, widget: 11, url: 'https://shop.example/catalog/shoes', idleMinutes: 1, location: 'Tver, Russia', ip: '203.0.113.21', said: false },
    { key: 'visitor-512', id: 512, visitId: 9512, name: 'Guest 512', email: '', phone: '', online: true, widget: 12, url: 'https://help.example/docs', idleMinutes: 6, location: 'Pskov, Russia', ip: '203.0.113.22', said: false },
];

// Live chats. `expect` is what each chat is for the demo operator (Anna): it documents the
// seed and lets tests derive the counters the app must show; it is not served.
const CHAT_PLAN = [
    { key: 'chat-my-active', apiId: 1001, visitor: 'visitor-501', widget: 11, status: 'work', operators: [ANNA], unread: 2, expect: 'my' },
    { key: 'chat-my-read', apiId: 1002, visitor: 'visitor-502', widget: 11, status: 'work', operators: [ANNA], unread: 0, expect: 'my-tab' },
    { key: 'chat-waiting', apiId: 1003, visitor: 'visitor-503', widget: 12, status: 'work', operators: [], unread: 1, expect: 'my' },
    { key: 'chat-colleague', apiId: 1004, visitor: 'visitor-507', widget: 12, status: 'work', operators: [BORIS], unread: 3, expect: 'other' },
    { key: 'chat-colleague-read', apiId: 1005, visitor: 'visitor-509', widget: 11, status: 'work', operators: [BORIS], unread: 0, expect: 'other-tab' },
    { key: 'chat-lost', apiId: 1006, visitor: 'visitor-504', widget: 12, status: 'work', operators: [], unread: 2, expect: 'lost' },
    { key: 'chat-lost-read', apiId: 1007, visitor: 'visitor-505', widget: 11, status: 'work', operators: [], unread: 0, expect: 'lost' },
    { key: 'chat-invited', apiId: 1008, visitor: 'visitor-510', widget: 12, status: 'work', operators: [BORIS], unread: 1, userToNotification: { [ANNA]: true }, expect: 'other' },
    { key: 'chat-not-invited', apiId: 1009, visitor: 'visitor-502', widget: 11, status: 'work', operators: [BORIS], unread: 1, userToNotification: { [BORIS]: true }, expect: 'hidden' },
    { key: 'chat-other-widget', apiId: 1010, visitor: 'visitor-508', widget: 13, status: 'work', operators: [], unread: 1, expect: 'hidden' },
    { key: 'chat-telegram', apiId: 1011, visitor: 'visitor-506', widget: 11, status: 'work', operators: [ANNA], unread: 1, integration: true, expect: 'my' },
    { key: 'chat-ended', apiId: 1012, visitor: 'visitor-505', widget: 11, status: 'ended', operators: [ANNA], unread: 0, expect: 'none' },
    { key: 'chat-auto-ended', apiId: 1013, visitor: 'visitor-504', widget: 12, status: 'auto_ended', operators: [BORIS], unread: 0, expect: 'none' },
    { key: 'chat-lost-status', apiId: 1014, visitor: 'visitor-504', widget: 11, status: 'lost', operators: [], unread: 1, expect: 'none' },
];

const PHOTO = '/cdn/uploads/photo-demo.png';

// Messages, one script per chat; `from` is 'v' (the visitor), 'a' (Anna), 'b' (Boris) or 'r'
// (the robot). Unread visitor messages are the last `unread` visitor messages of a chat.
function messageScript(plan) {
    const v = plan.visitor;
    switch (plan.key) {
    case 'chat-my-active':
        return [
            { from: 'r', type: 'system', subType: 'introduction', text: 'Maria left her contacts', attributes: { email: 'maria@mail.example', phone: '+7 900 111-22-33', address: 'Moscow' } },
            { from: 'v', type: 'text', text: 'Hello! Do you deliver to Moscow?' },
            { from: 'a', type: 'joined' },
            { from: 'a', type: 'text', text: 'Hello, Maria! Yes, delivery takes 1-2 days. See https://shop.example/delivery' },
            { from: 'a', type: 'image', url: PHOTO, preview: PHOTO, filename: 'map.png' },
            { from: 'a', type: 'file', url: '/cdn/uploads/price-list.pdf', filename: 'price-list.pdf', icon: '/common/images/files/icon-file-pdf@2x.png', size: 48213 },
            { from: 'v', type: 'audio', url: '/cdn/uploads/voice.ogg' },
            { from: 'r', type: 'system', subType: 'pay_link', text: 'Payment link', attributes: { title: 'Order 1541', amount: 1500, currencyText: 'RUB' } },
            { from: 'v', type: 'text', text: 'Great, and can I pay by card on delivery? 😊' },
            { from: 'v', type: 'text', text: 'My phone is +7 900 111-22-33, e-mail maria@mail.example' },
        ];
    case 'chat-my-read':
        return [
            { from: 'v', type: 'text', text: 'Is the red one still in stock?' },
            { from: 'a', type: 'joined' },
            { from: 'a', type: 'text', text: 'Yes, three left.' },
            { from: 'r', type: 'system', subType: 'rating', text: 'The visitor rated the chat', attributes: { rate: 5 } },
        ];
    case 'chat-waiting':
        return [
            { from: 'r', type: 'system', subType: 'auto_reply', text: 'An operator will answer you shortly.' },
            { from: 'v', type: 'text', text: 'How do I reset my password?' },
        ];
    case 'chat-colleague':
        return [
            { from: 'v', type: 'text', text: 'Hi, I need an invoice for my company.' },
            { from: 'b', type: 'joined' },
            { from: 'b', type: 'text', text: 'Sure, what is the company name?' },
            { from: 'v', type: 'text', text: 'Horns and Hooves Ltd.' },
            { from: 'v', type: 'file', url: '/cdn/uploads/details.docx', filename: 'details.docx', icon: '/common/images/files/icon-file-doc@2x.png', size: '10240' },
            { from: 'v', type: 'text', text: 'Here are our details.' },
        ];
    case 'chat-colleague-read':
        return [
            { from: 'v', type: 'text', text: 'Thanks, that helped!' },
            { from: 'b', type: 'joined' },
            { from: 'b', type: 'text', text: 'You are welcome.' },
        ];
    case 'chat-lost':
        return [
            { from: 'v', type: 'text', text: 'Anyone here?' },
            { from: 'r', type: 'system', subType: 'close_window', text: 'The visitor closed the window' },
            { from: 'v', type: 'text', text: 'I will come back later.' },
        ];
    case 'chat-lost-read':
        return [
            { from: 'v', type: 'text', text: 'Just browsing.' },
            { from: 'r', type: 'system', subType: 'close_window', text: 'The visitor closed the window' },
        ];
    case 'chat-invited':
        return [
            { from: 'v', type: 'text', text: 'Can someone from sales help me?' },
            { from: 'b', type: 'joined' },
            { from: 'b', type: 'invitation', target: ANNA, text: 'Anna, please join' },
            { from: 'v', type: 'text', text: 'I am waiting.' },
        ];
    case 'chat-not-invited':
        return [{ from: 'v', type: 'text', text: 'A chat only Boris was invited to.' }];
    case 'chat-other-widget':
        return [{ from: 'v', type: 'text', text: 'Question about the partner programme.' }];
    case 'chat-telegram':
        return [
            { from: 'v', type: 'text', text: 'Hi from Telegram' },
            { from: 'a', type: 'joined' },
            { from: 'a', type: 'text', text: 'Hello! How can I help?' },
            { from: 'v', type: 'text', text: 'Where is my order?' },
        ];
    case 'chat-ended':
        return [
            { from: 'v', type: 'text', text: 'Thank you, bye.' },
            { from: 'a', type: 'crm', text: 'Sent to CRM' },
            { from: 'a', type: 'left' },
            { from: 'r', type: 'system', subType: 'close_chat', text: 'The operator closed the chat' },
        ];
    case 'chat-auto-ended':
        return [
            { from: 'v', type: 'text', text: 'Hello?' },
            { from: 'r', type: 'system', subType: 'auto_end', text: 'The chat ended automatically' },
        ];
    case 'chat-lost-status':
        return [
            { from: 'v', type: 'text', text: 'Nobody answered.' },
            { from: 'r', type: 'system', subType: 'close_lost_chat', text: 'The chat was lost' },
        ];
    default:
        return [{ from: 'v', type: 'text', text: `Hello from ${v}` }];
    }
}

const SENDER = { a: ANNA, b: BORIS, r: ROBOT };

function buildChatsAndMessages(now) {
    const chats = {};
    const messages = {};
    CHAT_PLAN.forEach((plan, index) => {
        const createdAt = now - (index + 1) * 7 * MINUTE;
        const script = messageScript(plan);
        const visitorMessages = script.filter((m) => m.from === 'v').length;
        let visitorSeen = 0;
        const list = {};
        script.forEach((m, i) => {
            const sentAt = createdAt + (i + 1) * 20 * 1000;
            const key = pushIdAt(sentAt, index * 100 + i);
            const fromVisitor = m.from === 'v';
            if (fromVisitor) visitorSeen += 1;
            const unread = fromVisitor && visitorSeen > visitorMessages - plan.unread;
            const { from, ...fields } = m;
            list[key] = {
                id: index * 100 + i + 1,
                key,
                ...fields,
                sender: fromVisitor ? plan.visitor : SENDER[from],
                sentAt,
                status: unread ? 'delivered' : 'read',
            };
        });
        messages[plan.key] = list;
        const keys = Object.keys(list);
        const last = list[keys[keys.length - 1]];
        chats[plan.key] = {
            key: plan.key,
            siteId: WIDGETS.find((w) => w.id === plan.widget).siteId,
            apiId: plan.apiId,
            widgetId: plan.widget,
            visitor: plan.visitor,
            robot: ROBOT,
            link: `https://${WIDGETS.find((w) => w.id === plan.widget).site}/`,
            status: plan.status,
            operators: plan.operators,
            createdAt,
            startedAt: plan.operators.length ? createdAt + 60 * 1000 : null,
            userActivity: null,
            userText: null,
            userToNotification: plan.userToNotification || null,
            noAnswerRequired: false,
            lastMessage: {
                key: last.key, sender: last.sender, sentAt: last.sentAt, status: last.status,
                text: last.text || null, target: last.target || null, type: last.type,
            },
            unreadCount: plan.unread,
            messagesCount: keys.length,
            visitorBlocked: false,
            externalData: plan.integration ? { integrationType: 'telegram', name: 'Parlora demo bot', url: 'https://t.me/parlora_demo_bot' } : null,
        };
    });
    return { chats, messages };
}

function buildVisitors(now, chats) {
    const visitors = {};
    for (const v of VISITORS.filter((visitor) => visitor.online)) {
        const chat = Object.values(chats).find((c) => c.visitor === v.key && c.status === 'work');
        visitors[String(v.id)] = {
            apiVisitId: v.visitId,
            apiVisitorId: v.id,
            autoInvite: v.id === 511,
            chatKey: chat ? chat.key : '',
            chatWidgetId: v.widget,
            'chatСreated': Boolean(chat),
            color: ['#E57373', '#64B5F6', '#81C784', '#FFB74D'][v.id % 4],
            createdAt: now - (v.idleMinutes + 10) * MINUTE,
            currentUrl: v.url,
            hits: 2 + (v.id % 7),
            ip: v.ip,
            lastActiveAt: now - v.idleMinutes * MINUTE,
            location: v.location,
            name: v.name,
            email: v.email,
            online: true,
            phone: v.phone,
            photo: '',
            said: v.said,
            params: v.id === 501 ? [{ key: 'order', title: 'Order', value: '1541' }, { key: 'plan', title: 'Plan', value: 'Gold' }] : [],
        };
    }
    return visitors;
}

function buildVisitorKeys(visitors) {
    const keys = {};
    for (const v of Object.values(visitors)) {
        keys[String(v.apiVisitorId)] = { widgetId: String(v.chatWidgetId), apiVisitorId: String(v.apiVisitorId), online: 'true' };
    }
    return keys;
}

// Quick replies as the REST API keeps them (FastMessage); the chat server serves the same.
function buildFastMessages() {
    return {
        21: { id: 21, site_id: null, user_id: null, account_id: ACCOUNT_ID, type: 0, message: 'Hello! How can I help you?' },
        22: { id: 22, site_id: null, user_id: null, account_id: ACCOUNT_ID, type: 0, message: 'Thank you for contacting us!' },
        23: { id: 23, site_id: 1, user_id: null, account_id: ACCOUNT_ID, type: 0, message: 'Delivery in Moscow takes 1-2 days.' },
        24: { id: 24, site_id: 2, user_id: null, account_id: ACCOUNT_ID, type: 0, message: 'Our help desk works 24/7.' },
        25: { id: 25, site_id: null, user_id: 101, account_id: ACCOUNT_ID, type: 1, message: 'Anna here, one moment please.' },
        26: { id: 26, site_id: null, user_id: 102, account_id: ACCOUNT_ID, type: 1, message: 'Boris here.' },
    };
}

function isoText(ms) {
    return new Date(ms).toISOString().replace('T', ' ').slice(0, 19);
}

// Finished chats of the archive, as the history answers carry them (creation times as
// date-time texts, the way the REST API writes them). Each has a REST chat record and a visit.
function buildArchive(now, chats, messages) {
    const archive = [];
    const finished = Object.values(chats).filter((c) => c.status !== 'work');
    for (const chat of finished) {
        archive.push({ chat: { ...chat, createdAt: isoText(chat.createdAt) }, messages: Object.values(messages[chat.key]), rate: chat.status === 'ended' ? 5 : null });
    }
    // Older finished chats, one or two a day over the last weeks.
    const operators = [ANNA, BORIS];
    for (let i = 0; i < 34; i += 1) {
        const createdAt = now - (i + 1) * 0.7 * DAY;
        const visitor = VISITORS[i % VISITORS.length];
        const status = ['ended', 'auto_ended', 'lost'][i % 3];
        const key = `chat-archive-${i + 1}`;
        const operator = status === 'lost' ? null : operators[i % 2];
        const sender = operator || visitor.key;
        const msgs = [
            { id: 5000 + i * 3, key: pushIdAt(createdAt + 1000, 9000 + i * 3), type: 'text', sender: visitor.key, sentAt: createdAt + 1000, status: 'read', text: `Archived question #${i + 1}` },
        ];
        if (operator) {
            msgs.push({ id: 5001 + i * 3, key: pushIdAt(createdAt + 2000, 9001 + i * 3), type: 'joined', sender: operator, sentAt: createdAt + 2000, status: 'read' });
            msgs.push({ id: 5002 + i * 3, key: pushIdAt(createdAt + 3000, 9002 + i * 3), type: 'text', sender: operator, sentAt: createdAt + 3000, status: 'read', text: `Answer #${i + 1}` });
        }
        const last = msgs[msgs.length - 1];
        archive.push({
            chat: {
                key, siteId: WIDGETS[i % 2].siteId, apiId: 2000 + i, widgetId: WIDGETS[i % 2].id, visitor: visitor.key, robot: ROBOT,
                link: `https://${WIDGETS[i % 2].site}/`, status, operators: operator ? [operator] : [], createdAt: isoText(createdAt),
                startedAt: operator ? createdAt + 2000 : null, userActivity: null, userText: null, userToNotification: null,
                noAnswerRequired: false,
                lastMessage: { key: last.key, sender, sentAt: last.sentAt, status: 'read', text: last.text || null, target: null, type: last.type },
                unreadCount: 0, messagesCount: msgs.length, visitorBlocked: false,
                externalData: visitor.integrationType ? { integrationType: visitor.integrationType, name: 'Parlora demo bot', url: visitor.url } : null,
            },
            messages: msgs,
            rate: status === 'ended' ? 1 + (i % 5) : null,
        });
    }
    return archive;
}

function buildVisits() {
    const visits = {};
    for (const v of VISITORS) {
        visits[v.visitId] = {
            id: v.visitId, ip_place: v.location || null, blocked_ip: 0, visit_ip: v.ip, visit_quant: String(1 + (v.id % 4)),
            chat_quant: v.id % 3, last_url: v.url, phone: v.phone || null, email: v.email || null,
            utm_campaign: v.id === 501 ? 'winter_sale' : null, utm_content: null, utm_medium: v.id === 501 ? 'cpc' : null,
            utm_source: v.id === 501 ? 'search' : null, utm_term: null, roistat_promo: null,
            custom_params: v.id === 501 ? [{ param: 'order', value: '1541' }] : [],
            referrer: 'https://search.example/?q=shop', referrer_host: 'search.example', created_at: '2026-12-16 09:00:00',
            vkontakte_url: null, facebook_url: null,
        };
    }
    return visits;
}

function buildLeads(now) {
    const forms = ['callback', 'feedback', 'offline'];
    const leads = [];
    for (let i = 0; i < 27; i += 1) {
        const v = VISITORS[i % VISITORS.length];
        leads.push({
            id: 700 + i, type_form: forms[i % 3], name: i % 4 === 0 ? null : `Lead ${i + 1}`,
            chat_widget_name: WIDGETS[i % 2].name, phone: i % 2 ? `+7 900 000-00-${String(10 + i).padStart(2, '0')}` : null,
            email: i % 3 ? `lead${i + 1}@mail.example` : null, visit_ip: v.ip, ip_place: v.location || null,
            url: v.url, referrer: 'https://search.example/', referrer_host: 'search.example',
            created_at: isoText(now - i * 5 * HOUR), message: `Please call me back about order ${1500 + i}`,
            visit_created_at: isoText(now - i * 5 * HOUR - 10 * MINUTE), visitor_name: v.name,
        });
    }
    return leads;
}

// The large account: as many live chats and visitors on the sites as a busy account has, for
// benchmarks and the chat list's end-to-end test. The demo's own records stay as they are, and
// the extra chats repeat the demo's kinds in turn so every tab fills up.
const LARGE_CHATS = 2000;
const LARGE_VISITORS = 5000;
const BULK_KINDS = [
    { operators: [ANNA], unread: 1, expect: 'my' },
    { operators: [ANNA], unread: 0, expect: 'my-tab' },
    { operators: [BORIS], unread: 1, expect: 'other' },
    { operators: [BORIS], unread: 0, expect: 'other-tab' },
    { operators: [], unread: 1, expect: 'lost' },
];
const BULK_PHRASES = ['Hello, is anybody there?', 'How much is the delivery?', 'Can I change my order?', 'Do you have it in blue?'];

function addLargeAccount(now, seed) {
    const bulkVisitorKey = (i) => `visitor-${100000 + i}`;
    // Visitors on the sites, all online; the first ones talk in the chats below.
    const bulkVisitors = LARGE_VISITORS - Object.keys(seed.visitors).length;
    for (let i = 0; i < bulkVisitors; i += 1) {
        const id = 100000 + i;
        const widget = WIDGETS[i % 2];
        const lastActiveAt = now - (i % 30) * MINUTE;
        seed.users[bulkVisitorKey(i)] = {
            key: bulkVisitorKey(i), apiVisitId: 200000 + i, apiVisitorId: id, lastActiveAt, role: 'visitor', name: `Visitor ${id}`,
            photo: '', online: true, hasEmail: false, visitUrl: `https://${widget.site}/page/${i % 50}`, integrationType: null, integrationSubType: null,
        };
        seed.visitors[String(id)] = {
            apiVisitId: 200000 + i, apiVisitorId: id, autoInvite: false, chatKey: '', chatWidgetId: widget.id, 'chatСreated': false,
            color: '#9575CD', createdAt: lastActiveAt - 10 * MINUTE, currentUrl: `https://${widget.site}/page/${i % 50}`, hits: 1 + (i % 9),
            ip: `198.51.${Math.floor(i / 250) % 250}.${i % 250}`, lastActiveAt, location: 'Vologda, Russia', name: `Visitor ${id}`,
            email: '', online: true, phone: '', photo: '', said: false, params: [],
        };
        seed.visitorKeys[String(id)] = { widgetId: String(widget.id), apiVisitorId: String(id), online: 'true' };
    }
    const bulkChats = LARGE_CHATS - Object.keys(seed.chats).length;
    for (let i = 0; i < bulkChats; i += 1) {
        const kind = BULK_KINDS[i % BULK_KINDS.length];
        const widget = WIDGETS[i % 2];
        const key = `chat-bulk-${i + 1}`;
        let visitorKey = bulkVisitorKey(i);
        if (kind.operators.length === 0) {
            // A lost chat: its visitor has left the site.
            visitorKey = `visitor-gone-${i + 1}`;
            seed.users[visitorKey] = {
                key: visitorKey, apiVisitId: 300000 + i, apiVisitorId: 300000 + i, lastActiveAt: now - HOUR, role: 'visitor',
                name: `Gone ${i + 1}`, photo: '', online: false, hasEmail: false, visitUrl: `https://${widget.site}/`, integrationType: null, integrationSubType: null,
            };
        } else {
            const visitor = seed.visitors[String(100000 + i)];
            visitor.chatKey = key;
            visitor['chatСreated'] = true;
            visitor.said = true;
        }
        const createdAt = now - (i % 600) * MINUTE - 5 * MINUTE;
        const serial = 50000 + i * 2;
        // With unread messages the visitor wrote last; else the operator answered last.
        const script = [{ sender: visitorKey, text: BULK_PHRASES[i % BULK_PHRASES.length], status: kind.unread ? 'delivered' : 'read' }];
        if (kind.operators.length) {
            const answer = { sender: kind.operators[0], text: `Answer #${i + 1}`, status: 'read' };
            if (kind.unread) script.unshift(answer);
            else script.push(answer);
        }
        const list = {};
        let last;
        script.forEach((m, n) => {
            const sentAt = createdAt + (n + 1) * 20 * 1000;
            last = { id: serial + n, key: pushIdAt(sentAt, serial + n), type: 'text', sender: m.sender, sentAt, status: m.status, text: m.text };
            list[last.key] = last;
        });
        seed.messages[key] = list;
        seed.chats[key] = {
            key, siteId: widget.siteId, apiId: 100000 + i, widgetId: widget.id, visitor: visitorKey, robot: ROBOT, link: `https://${widget.site}/`,
            status: 'work', operators: kind.operators, createdAt, startedAt: kind.operators.length ? createdAt + MINUTE : null,
            userActivity: null, userText: null, userToNotification: null, noAnswerRequired: false,
            lastMessage: { key: last.key, sender: last.sender, sentAt: last.sentAt, status: last.status, text: last.text, target: null, type: 'text' },
            unreadCount: kind.unread, messagesCount: Object.keys(list).length, visitorBlocked: false, externalData: null,
        };
        seed.chatPlan.push({ key, expect: kind.expect, unread: kind.unread });
    }
}

// `large` adds the large account's chats and visitors to the demo data.
function buildSeed(now = Date.now(), { large = false } = {}) {
    const seed = buildDemoSeed(now);
    if (large) addLargeAccount(now, seed);
    return seed;
}

function buildDemoSeed(now) {
    const { chats, messages } = buildChatsAndMessages(now);
    const visitors = buildVisitors(now, chats);
    return {
        logins: DEMO_LOGINS.map((l) => ({ ...l })),
        services: SERVICES.map((s) => ({ ...s })),
        apiUsers: apiUsers(),
        permissionTypes: PERMISSION_TYPES.map((p) => ({ ...p })),
        widgets: WIDGETS.map((w) => ({ ...w })),
        widgetSettings: { 11: { message_sound: 'message_sound' }, 12: { message_sound: 'disabled' }, 13: {} },
        defaultSettings: { message_sound: 'message_sound' },
        widgetIdsWithIntegrations: [11],
        users: realtimeUsers(now),
        userKeys: { 11: { [ANNA]: true, [BORIS]: true }, 12: { [ANNA]: true, [BORIS]: true }, 13: { [BORIS]: true } },
        chats,
        messages,
        visitors,
        visitorKeys: buildVisitorKeys(visitors),
        fastMessages: buildFastMessages(),
        archive: buildArchive(now, chats, messages),
        visits: buildVisits(),
        leads: buildLeads(now),
        chatPlan: CHAT_PLAN.map((p) => ({ key: p.key, expect: p.expect, unread: p.unread })),
        accountId: ACCOUNT_ID,
    };
}

module.exports = { buildSeed, DEMO_LOGINS, LARGE_CHATS, LARGE_VISITORS, CLOUD_ACCOUNT };
