// Runs every test file of this folder in one process, so that they share one
// browser: starting Chromium costs more than most tests.
'use strict';
const fs = require('node:fs');
const path = require('node:path');

for (const f of fs.readdirSync(__dirname).filter((n) => n.endsWith('.test.js')).sort()) require(path.join(__dirname, f));
