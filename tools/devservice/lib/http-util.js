'use strict';
// Small helpers over node's http module: bodies, JSON answers, multipart forms.

const MAX_BODY = 25 * 1024 * 1024;

class HttpError extends Error {
    constructor(status, body) {
        super(typeof body === 'object' && body && body.message ? body.message : `HTTP ${status}`);
        this.status = status;
        this.body = body;
    }
}

function readBody(req) {
    return new Promise((resolve, reject) => {
        const chunks = [];
        let size = 0;
        req.on('data', (chunk) => {
            size += chunk.length;
            if (size > MAX_BODY) {
                reject(new HttpError(413, { message: 'Payload too large.' }));
                req.destroy();
                return;
            }
            chunks.push(chunk);
        });
        req.on('end', () => resolve(Buffer.concat(chunks)));
        req.on('error', reject);
    });
}

// The body as JSON when it declares JSON; an unreadable JSON body is the client's fault (400).
function parseJsonBody(req, raw) {
    const type = String(req.headers['content-type'] || '');
    if (raw.length === 0) return {};
    if (!type.includes('json')) return {};
    try {
        return JSON.parse(raw.toString('utf8'));
    } catch (e) {
        throw new HttpError(400, { message: 'The body is not valid JSON.' });
    }
}

// multipart/form-data: returns { fields: {name: text}, files: {name: {filename, contentType, data}} }.
function parseMultipart(req, raw) {
    const type = String(req.headers['content-type'] || '');
    const match = /boundary=(?:"([^"]+)"|([^;]+))/i.exec(type);
    if (!type.startsWith('multipart/form-data') || !match) {
        throw new HttpError(400, { message: 'Expected a multipart/form-data body.' });
    }
    const boundary = Buffer.from(`--${match[1] || match[2]}`);
    const fields = {};
    const files = {};
    let pos = raw.indexOf(boundary);
    while (pos !== -1) {
        const start = pos + boundary.length;
        if (raw.slice(start, start + 2).toString() === '--') break;
        const headerEnd = raw.indexOf('\r\n\r\n', start);
        if (headerEnd === -1) break;
        const next = raw.indexOf(boundary, headerEnd);
        if (next === -1) break;
        const headers = raw.slice(start + 2, headerEnd).toString('utf8');
        const data = raw.slice(headerEnd + 4, next - 2); // the part ends with CRLF before the boundary
        const disposition = /content-disposition:[^\r\n]*/i.exec(headers);
        const name = disposition && /\bname="([^"]*)"/i.exec(disposition[0]);
        const filename = disposition && /\bfilename="([^"]*)"/i.exec(disposition[0]);
        const contentType = /content-type:\s*([^\r\n]+)/i.exec(headers);
        if (name) {
            if (filename) {
                files[name[1]] = { filename: filename[1], contentType: contentType ? contentType[1].trim() : 'application/octet-stream', data };
            } else {
                fields[name[1]] = data.toString('utf8');
            }
        }
        pos = next;
    }
    return { fields, files };
}

function sendJson(res, status, body) {
    const text = JSON.stringify(body);
    res.writeHead(status, { 'content-type': 'application/json; charset=utf-8', 'content-length': Buffer.byteLength(text) });
    res.end(text);
}

function sendBytes(res, status, contentType, data, extraHeaders = {}) {
    res.writeHead(status, { 'content-type': contentType, 'content-length': data.length, ...extraHeaders });
    res.end(data);
}

// Matches a request against a table of [method, pattern, handler]; patterns use ":name" parts.
function compileRoutes(table) {
    return table.map(([method, pattern, handler]) => {
        const names = [];
        const source = pattern.replace(/\/:([a-zA-Z]+)/g, (_, name) => {
            names.push(name);
            return '/([^/]+)';
        });
        return { method, regex: new RegExp(`^${source}/?$`), names, handler };
    });
}

function findRoute(routes, method, path) {
    let pathMatched = false;
    for (const route of routes) {
        const m = route.regex.exec(path);
        if (!m) continue;
        pathMatched = true;
        if (route.method !== method) continue;
        const params = {};
        route.names.forEach((name, i) => {
            params[name] = decodeURIComponent(m[i + 1]);
        });
        return { route, params };
    }
    return { pathMatched };
}

module.exports = { HttpError, readBody, parseJsonBody, parseMultipart, sendJson, sendBytes, compileRoutes, findRoute };
