'use strict';
// The app's configuration file (INI, read through QSettings) pointing every address at the
// stand-in. Keys that are left out stay "not configured" in the app (crash reports,
// analytics, cloud options).
const fs = require('fs');

function appConfigText(urls) {
    return [
        '[api]',
        `base_url=${urls.api}`,
        `site_url=${urls.api}`,
        '',
        '[chat_server]',
        `base_url=${urls.chat}`,
        '',
        '[cdn]',
        `base_url=${urls.api}/cdn`,
        '',
        '[updates]',
        `feed_url=${urls.api}/app/v2/appcast.xml`,
        '',
    ].join('\n');
}

function writeAppConfig(file, urls) {
    fs.writeFileSync(file, appConfigText(urls), { mode: 0o600 });
}

module.exports = { appConfigText, writeAppConfig };
