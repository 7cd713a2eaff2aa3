// The same sentences through chrono-node's fr, en and es parsers, same reference instant:
// prints the median sentences per second over 9 runs as JSON.
import { readFileSync } from 'node:fs';
import * as chrono from 'chrono-node';

const lignes = readFileSync(new URL('./analyseur_phrases.tsv', import.meta.url), 'utf8')
  .split('\n').filter((l) => l.includes('\t')).map((l) => l.split('\t'));
const reference = new Date('2026-12-14T09:00:00Z');
const passe = () => {
  for (const [langue, texte] of lignes) chrono[langue].parse(texte, reference);
};

for (let i = 0; i < 200; i++) passe();
const mesures = [];
for (let r = 0; r < 9; r++) {
  const tours = 200;
  const debut = process.hrtime.bigint();
  for (let i = 0; i < tours; i++) passe();
  const secondes = Number(process.hrtime.bigint() - debut) / 1e9;
  mesures.push((tours * lignes.length) / secondes);
}
mesures.sort((a, b) => a - b);
console.log(JSON.stringify({ phrases: lignes.length, phrases_par_seconde: mesures[4] }));
