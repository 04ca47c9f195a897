'use strict';
// For the tests of the app's Library tab: a player whose music folder (and so
// its library) holds a few artists with albums, names beyond ASCII, a file
// without tags, and one album long enough that its songs come in more than
// one page; and a wait until the library has read them all.
const { ask, until, xmlField } = require('./app');

// Songs long enough that none ends in the middle of a check.
const kSeconds = 120;
const kNamedSongs = [
  ['Été à Zürich', 'Chœur des Ondes', 'Ondes', ['square', '220', 'vol', '0.1']],
  ['Quiet Interval', 'Chœur des Ondes', 'Ondes', ['sine', '523', 'vol', '0.3']],
  ['Concert Pitch', 'The Test Tones', 'Sine Studies', ['sine', '440']],
  ['Morning Sine', 'The Test Tones', 'Sine Studies', ['sine', '494']],
  ['Low Hum', 'The Test Tones', 'Drones', ['sine', '110']],
  ['Rock & Roll <Live>', 'Ampersand & Sons', 'Workshop', ['triangle', '330']],
  ['Saw Blade Serenade', 'Ampersand & Sons', 'Workshop', ['sawtooth', '262', 'vol', '0.2']],
];
// More songs than the app asks for at once (40), all found by "scale".
const kScaleStudies = 45;
// A file without tags (untagged: true): no artist, no album, its name for
// a title.
const kUntagged = {
  file: 'Untagged Hum.flac', title: 'Untagged Hum', untagged: true, synth: ['sine', '300'], seconds: kSeconds,
};

const kLibrarySongs = [
  kUntagged,
  ...kNamedSongs.map(([title, artist, album, synth], k) => ({
    file: `${String(k + 1).padStart(2, '0')} ${title.replace(/[^A-Za-z ]/g, '').trim()}.flac`,
    title, artist, album, synth, seconds: kSeconds,
  })),
  ...Array.from({ length: kScaleStudies }, (_, k) => ({
    file: `Scale Study ${String(k + 1).padStart(2, '0')}.flac`,
    title: `Scale Study ${k + 1}`, artist: 'Metronome Quartet', album: 'Scales',
    synth: ['sine', String(200 + 10 * k)], seconds: 5,
  })),
];

// The song lengths beside the basic fields, as the rows show them.
const kLibraryFormat = '$playlist_id$$song_artist$$song_title$$song_album$$song_length$';

// Waits until a search for every track finds all of them: the first scan
// is done.
async function untilLibraryRead(player, songs = kLibrarySongs) {
  const artists = new Set(songs.map((song) => song.artist || ''));
  await until(async () => {
    const answer = await ask(player, '?action=browse&kind=artists');
    if (Number(xmlField(answer, 'total')) !== artists.size) return false;
    const tracks = await Promise.all([...artists].map((artist) => ask(player,
      `?action=browse&kind=albums&artist=${encodeURIComponent(artist)}`)));
    const counted = tracks.flatMap((text) => Array.from(text.matchAll(/<tracks>(\d+)<\/tracks>/g), (m) => Number(m[1])));
    return counted.reduce((a, b) => a + b, 0) === songs.length;
  }, 'the library read', 20000);
}

// A player of the library songs, read to the end.
async function startLibraryPlayer(ctx, settings = {}) {
  const player = await ctx.startPlayer({
    songs: kLibrarySongs, settings: { EXTENDED_FORMAT: kLibraryFormat, ...settings },
  });
  await untilLibraryRead(player);
  return player;
}

module.exports = { kLibrarySongs, kLibraryFormat, kScaleStudies, startLibraryPlayer, untilLibraryRead };
