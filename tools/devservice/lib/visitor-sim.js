'use strict';
// A simulated visitor, so the live engine has something to do in a demo: now and then a
// visitor writes in an open chat, and every few steps a new visitor arrives and opens a chat
// or leaves again.

const PHRASES = [
    'Hello, is anybody there?',
    'How much is the delivery?',
    'Can I change my order?',
    'Thank you! 👍',
    'Do you have it in blue?',
    'What are your opening hours?',
    'I sent the payment, please check.',
];

class VisitorSim {
    // `cloud`, when given, is the cloud account's realtime database, where the visitor writes too.
    constructor({ state, intervalMs, cloud }) {
        this.state = state;
        this.cloud = cloud;
        this.intervalMs = intervalMs;
        this.steps = 0;
        this.phrase = 0;
        this.arrivals = 0;
        this.timer = null;
    }

    start() {
        if (this.intervalMs > 0) {
            this.timer = setInterval(() => this.step(), this.intervalMs);
            this.timer.unref();
        }
    }

    stop() {
        if (this.timer) clearInterval(this.timer);
        this.timer = null;
    }

    nextPhrase() {
        const text = PHRASES[this.phrase % PHRASES.length];
        this.phrase += 1;
        return text;
    }

    // A live chat whose visitor is online, taking turns.
    pickChat() {
        const chats = Object.values(this.state.chats).filter((c) => c.status === 'work' && this.state.users[c.visitor] && this.state.users[c.visitor].online);
        if (!chats.length) return undefined;
        return chats[this.steps % chats.length].key;
    }

    step() {
        this.steps += 1;
        if (this.steps % 5 === 0) {
            // Keep at most three extra visitors: the oldest leaves before a new one comes.
            if (this.arrivals >= 3) this.state.removeVisitor(600 + this.arrivals - 3);
            const id = 600 + this.arrivals;
            this.arrivals += 1;
            const widget = this.state.widgets[this.arrivals % 2];
            this.state.addVisitor({ id, name: `Guest ${id}`, widgetId: widget.id, url: `https://${widget.site}/` });
            const chat = this.state.addLiveChat({ key: `chat-new-${id}`, visitor: `visitor-${id}`, widgetId: widget.id, siteId: widget.siteId, link: `https://${widget.site}/` });
            this.state.visitorWrites(chat.key, this.nextPhrase());
            return { arrived: id, chatKey: chat.key };
        }
        const chatKey = this.pickChat();
        if (chatKey) {
            const text = this.nextPhrase();
            this.state.visitorWrites(chatKey, text);
            if (this.cloud) this.cloud.visitorWrites(chatKey, text);
        }
        return { chatKey };
    }
}

module.exports = { VisitorSim };
