// The app's icons and its web manifest, so that a phone can keep it on its
// home screen as an app of its own. They travel inside the page as data:
// addresses (the page is the one thing the player serves for the app): the
// project's icon as SVG, and the same drawn at 192 px into a PNG here (for
// phones that take only a bitmap), which costs the page no bytes. The
// manifest is written once the page knows its own address, which the start
// address and scope must name in full.

const kIconSvg = "data:image/svg+xml,%3Csvg xmlns='http%3A//www.w3.org/2000/svg' width='128' height='128' vi"
  + "ewBox='0 0 128 128'%3E%3Cdefs%3E%3ClinearGradient id='tile' x1='0' y1='0' x2='0' y2='1'%"
  + "3E%3Cstop offset='0' stop-color='%233f7fd0'/%3E%3Cstop offset='1' stop-color='%231d3f7a'"
  + "/%3E%3C/linearGradient%3E%3C/defs%3E%3Crect x='6' y='6' width='116' height='116' rx='24'"
  + " ry='24' fill='url(%23tile)'/%3E%3Crect x='6.5' y='6.5' width='115' height='115' rx='23."
  + "5' ry='23.5' fill='none' stroke='%230f2548' stroke-opacity='0.5'/%3E%3Cg fill='%23ffffff"
  + "'%3E%3Cellipse cx='38' cy='92' rx='13' ry='10' transform='rotate(-20 38 92)'/%3E%3Cellip"
  + "se cx='78' cy='82' rx='13' ry='10' transform='rotate(-20 78 82)'/%3E%3Crect x='46' y='40"
  + "' width='6' height='52'/%3E%3Crect x='86' y='30' width='6' height='52'/%3E%3Cpolygon poi"
  + "nts='46,40 92,30 92,42 46,52'/%3E%3C/g%3E%3Cg fill='none' stroke='%23ffd34d' stroke-widt"
  + "h='5' stroke-linecap='round'%3E%3Cpath d='M 22 34 A 12 12 0 0 0 34 22'/%3E%3Cpath d='M 2"
  + "2 46 A 24 24 0 0 0 46 22'/%3E%3C/g%3E%3Ccircle cx='22' cy='22' r='5' fill='%23ffd34d'/%3"
  + "E%3C/svg%3E";


const kIconPngSize = 192;

// The SVG icon drawn as a PNG; gives its data: address.
function drawPngIcon() {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => {
      const canvas = document.createElement('canvas');
      canvas.width = kIconPngSize;
      canvas.height = kIconPngSize;
      canvas.getContext('2d').drawImage(image, 0, 0, kIconPngSize, kIconPngSize);
      resolve(canvas.toDataURL('image/png'));
    };
    image.onerror = reject;
    image.src = kIconSvg;
  });
}

async function installIcons() {
  $('icon-svg').href = kIconSvg;
  let png = null;
  try {
    png = await drawPngIcon();
    $('icon-touch').href = png;
  } catch {
    // No bitmap: the SVG alone.
  }
  const origin = location.origin;
  const size = `${kIconPngSize}x${kIconPngSize}`;
  const manifest = {
    name: 'Quelvar remote',
    short_name: 'Quelvar',
    description: 'The remote control of a Quelvar player',
    id: `${origin}/`,
    start_url: `${origin}/`,
    scope: `${origin}/`,
    display: 'standalone',
    background_color: '#0f1115',
    theme_color: '#1d3f7a',
    icons: [{ src: kIconSvg, sizes: 'any', type: 'image/svg+xml', purpose: 'any' },
            ...(png ? [{ src: png, sizes: size, type: 'image/png', purpose: 'any' }] : [])],
  };
  const link = document.createElement('link');
  link.rel = 'manifest';
  link.href = `data:application/manifest+json,${encodeURIComponent(JSON.stringify(manifest))}`;
  document.head.append(link);
}
