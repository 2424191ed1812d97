'use strict';
// The app's configuration file (INI, read through QSettings) pointing every address at the
// stand-in. Keys that are left out stay "not configured" in the app (crash reports,
// analytics).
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
        // The cloud account's realtime database and its sign-in; demo values of a stand-in.
        '[cloud]',
        'api_key=parlora-demo-key',
        'project_id=parlora-demo',
        `database_url=${urls.db}`,
        `auth_emulator_host=${urls.dbAuthHost}`,
        '',
    ].join('\n');
}

function writeAppConfig(file, urls) {
    fs.writeFileSync(file, appConfigText(urls), { mode: 0o600 });
}

module.exports = { appConfigText, writeAppConfig };
