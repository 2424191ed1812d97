'use strict';
// Records the traffic that reaches the stand-in so tests can check what the app asked for.
// Nothing secret is kept: no header values, no tokens, no passwords. A request shows only
// whether it carried a bearer or socket token and whether that token was valid.

const SECRET_KEY = /token|password|authorization|secret/i;
const MAX_ENTRIES = 5000;

function redact(value, depth = 0) {
    if (depth > 6) return '…';
    if (Array.isArray(value)) return value.map((v) => redact(v, depth + 1));
    if (value && typeof value === 'object') {
        const out = {};
        for (const [k, v] of Object.entries(value)) {
            out[k] = SECRET_KEY.test(k) ? '[redacted]' : redact(v, depth + 1);
        }
        return out;
    }
    return value;
}

function redactQuery(searchParams) {
    const out = [];
    for (const [k, v] of searchParams) out.push([k, SECRET_KEY.test(k) || k === 'auth' ? '[redacted]' : v]);
    return out;
}

class Recorder {
    constructor() {
        this.entries = [];
        this.seq = 0;
    }

    add(entry) {
        this.seq += 1;
        this.entries.push({ seq: this.seq, time: Date.now(), ...entry });
        if (this.entries.length > MAX_ENTRIES) this.entries.shift();
    }

    // An HTTP request: method, path, the query (secrets masked), the body (secrets masked) and
    // the answer's status; `stream` marks an event stream of the realtime database.
    http({ server, method, path, query, body, auth, status, stream }) {
        this.add({ kind: 'http', server, method, path, query, body: body === undefined ? undefined : redact(body), auth, status, stream });
    }

    socket(entry) {
        this.add({ kind: 'socket', ...entry, data: entry.data === undefined ? undefined : redact(entry.data) });
    }

    list(sinceSeq = 0) {
        return this.entries.filter((e) => e.seq > sinceSeq);
    }

    clear() {
        this.entries = [];
    }
}

module.exports = { Recorder, redact, redactQuery };
