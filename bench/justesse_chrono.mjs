// The sentences of the file given through chrono-node's parser of their language, at the same
// reference instant, dates read forward (as a reminder means): prints the language, the
// sentence and the local date-time read ("YYYY-MM-DD HH:MM", or "-"), tab-separated.
import { readFileSync } from 'node:fs';
import * as chrono from 'chrono-node';

const reference = new Date('2026-12-14T09:00:00Z');
const deux = (n) => String(n).padStart(2, '0');
const lecture = (d) => (d === null ? '-'
  : `${d.getFullYear()}-${deux(d.getMonth() + 1)}-${deux(d.getDate())} ${deux(d.getHours())}:${deux(d.getMinutes())}`);

for (const ligne of readFileSync(process.argv[2], 'utf8').split('\n')) {
  const [langue, phrase] = ligne.split('\t');
  if (phrase === undefined) continue;
  const date = chrono[langue].parseDate(phrase, reference, { forwardDate: true });
  console.log(`${langue}\t${phrase}\t${lecture(date)}`);
}
