// SPDX-License-Identifier: MIT
// Runs the Khronos glTF validator on each file named on the command line and fails when
// any reports an error, or a warning whose code is not in allowed-messages.txt.
// Usage: node validate.mjs FILE.glb|FILE.gltf...   Prints one line per file.
import { readFile } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';

const require = createRequire(join(process.env.VALIDATOR_MODULES ?? dirname(fileURLToPath(import.meta.url)), 'x.js'));
const validator = require('gltf-validator');

const here = dirname(fileURLToPath(import.meta.url));
const allowed = new Set(
  (await readFile(join(here, 'allowed-messages.txt'), 'utf8'))
    .split('\n')
    .map((line) => line.replace(/#.*/, '').trim())
    .filter((line) => line.length > 0),
);

let failed = 0;
for (const file of process.argv.slice(2)) {
  const bytes = new Uint8Array(await readFile(file));
  const report = await validator.validateBytes(bytes, {
    uri: file,
    maxIssues: 0,
    externalResourceFunction: (uri) =>
      readFile(join(dirname(file), decodeURIComponent(uri))).then((data) => new Uint8Array(data)),
  });
  const bad = report.issues.messages.filter(
    (m) => m.severity === 0 || (m.severity === 1 && !allowed.has(m.code)),
  );
  const infos = report.issues.numInfos + report.issues.numHints;
  if (bad.length > 0) {
    failed += 1;
    console.log(`FAIL ${file}: ${report.issues.numErrors} errors, ${report.issues.numWarnings} warnings`);
    for (const m of bad.slice(0, 10)) console.log(`  ${m.code} ${m.pointer ?? ''}: ${m.message}`);
  } else {
    console.log(`ok ${file}: ${report.issues.numWarnings} allowed warnings, ${infos} infos and hints`);
  }
}
console.log(`${process.argv.length - 2 - failed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
