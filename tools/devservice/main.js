#!/usr/bin/env node
'use strict';
// The local stand-in of Parlora's service. Prints one JSON line with its ports and addresses
// when it is ready, then serves until it is stopped (SIGINT or SIGTERM).
//
//   node tools/devservice/main.js [--host 127.0.0.1] [--api-port 0] [--chat-port 0]
//                                 [--control-port 0] [--db-port 0] [--visitor-interval 20000]
//                                 [--config-out FILE] [--seed demo|large]
//
// --config-out writes the app's configuration file for the chosen addresses before the
// ready line is printed; --visitor-interval 0 turns the simulated visitor off; --seed large
// adds a large account (2,000 live chats, 5,000 visitors on the sites) to the demo data.
const { startDevService } = require('./lib/service');
const { writeAppConfig } = require('./lib/app-config');

function parseArgs(argv) {
    const options = { host: '127.0.0.1', apiPort: 0, chatPort: 0, controlPort: 0, dbPort: 0, visitorIntervalMs: 20000, configOut: undefined, seed: 'demo' };
    const names = {
        '--host': 'host', '--api-port': 'apiPort', '--chat-port': 'chatPort', '--control-port': 'controlPort', '--db-port': 'dbPort',
        '--visitor-interval': 'visitorIntervalMs', '--config-out': 'configOut', '--seed': 'seed',
    };
    for (let i = 0; i < argv.length; i += 2) {
        const name = names[argv[i]];
        const value = argv[i + 1];
        if (!name || value === undefined) {
            throw new Error(`unknown or incomplete option: ${argv[i]}`);
        }
        if (name === 'seed') {
            if (value !== 'demo' && value !== 'large') throw new Error(`--seed takes demo or large, got "${value}"`);
            options.seed = value;
        } else if (name === 'host' || name === 'configOut') {
            options[name] = value;
        } else {
            if (!/^\d+$/.test(value)) throw new Error(`${argv[i]} takes a number, got "${value}"`);
            options[name] = Number(value);
        }
    }
    return options;
}

async function main() {
    let options;
    try {
        options = parseArgs(process.argv.slice(2));
    } catch (e) {
        console.error(`devservice: ${e.message}`);
        process.exit(2);
    }
    const service = await startDevService(options);
    if (options.configOut) writeAppConfig(options.configOut, service.urls);
    process.stdout.write(`${JSON.stringify({ ready: true, ports: service.ports, urls: service.urls })}\n`);
    let stopping = false;
    const stop = () => {
        if (stopping) return;
        stopping = true;
        service.close().then(() => process.exit(0));
    };
    process.on('SIGINT', stop);
    process.on('SIGTERM', stop);
}

main().catch((e) => {
    console.error(`devservice: ${e && e.stack ? e.stack : e}`);
    process.exit(1);
});
