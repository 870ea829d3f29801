// The controls' symbols, drawn as small line images: a symbol character shows only when the
// desktop's fonts happen to have it, and many have few.
(function () {
  'use strict';

  // Paths on a 16 × 16 grid, stroked in the text colour.
  const kPaths = {
    close: 'M4.5 4.5l7 7M11.5 4.5l-7 7',
    minimize: 'M4 8h8',
    smaller: 'M4 8h8',
    larger: 'M4 8h8M8 4v8',
    copy: 'M6 6h7v7H6zM10 3.5V3H3v7h.5',
    float: 'M9 3h4v4M13 3L8 8M11 10v3H3V5h3',
    preview: 'M9.5 3H13v3.5M13 3L9 7M6.5 13H3V9.5M3 13l4-4',
    check: 'M3.5 8.5l3 3 6-7',
  };
  const kSvg = 'http://www.w3.org/2000/svg';

  function icon(name) {
    const svg = document.createElementNS(kSvg, 'svg');
    svg.setAttribute('class', 'native-icon');
    svg.setAttribute('viewBox', '0 0 16 16');
    svg.setAttribute('aria-hidden', 'true');
    svg.dataset.icon = name;
    const path = document.createElementNS(kSvg, 'path');
    path.setAttribute('d', kPaths[name]);
    svg.append(path);
    return svg;
  }

  window.BrindletIcons = { icon: icon };
})();
