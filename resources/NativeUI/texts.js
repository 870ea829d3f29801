// The page's own few words. The page cannot read menus.json (file pages may not read other
// files), so they live here, keyed like the locales the native side sends in "state".
(function () {
  'use strict';

  const table = {
    'en': {
      settings: 'Settings…', collectImages: 'Automatically collect clipboard images', pinNotes: 'Pin notes', quit: 'Quit Brindlet',
      quickNote: 'Quick note', placeholder: 'Write a note…', add: 'Add',
      remove: 'Remove', close: 'Close', empty: 'No notes yet',
      shortcutTaken: '{taken} is in use, changed to {instead}', edit: 'Edit', recognize: 'Recognize text',
      preview: 'Preview',
      settingsTitle: 'Settings', general: 'General', pinNotesOpen: 'Pin notes open',
      openAtLogin: 'Open at login', showInTaskbar: 'Show in taskbar', appearance: 'Appearance',
      paper: 'Paper', graphite: 'Graphite', glass: 'Glass', language: 'Language',
      shortcuts: 'Shortcuts', collectSelectedText: 'Collect selected text', showNotes: 'Show notes',
      pressKeys: 'Press keys…', inUse: 'In use', updates: 'Updates',
      checkForUpdates: 'Check for updates', updateAvailable: 'New version {version} available',
      upToDate: 'Up to date ({version})', minimize: 'Minimize', keySpace: 'Space',
    },
    'zh-Hans': {
      settings: '设置…', collectImages: '自动收取剪贴板图片', pinNotes: '固定便签', quit: '退出 Brindlet',
      quickNote: '快速笔记', placeholder: '写点什么…', add: '添加',
      remove: '移除', close: '关闭', empty: '还没有笔记',
      shortcutTaken: '{taken} 被占用，已修改为 {instead}', edit: '修改', recognize: '识别文字',
      preview: '预览',
      settingsTitle: '设置', general: '通用', pinNotesOpen: '保持便签展开',
      openAtLogin: '登录时打开', showInTaskbar: '在任务栏中显示', appearance: '外观',
      paper: '纸张', graphite: '石墨', glass: '玻璃', language: '语言',
      shortcuts: '快捷键', collectSelectedText: '收取选中的文字', showNotes: '展开便签',
      pressKeys: '请按下按键…', inUse: '已被占用', updates: '更新',
      checkForUpdates: '检查更新', updateAvailable: '有新版本 {version}',
      upToDate: '已是最新版本（{version}）', minimize: '最小化', keySpace: '空格',
    },
    'zh-Hant': {
      settings: '設定…', collectImages: '自動收取剪貼簿圖片', pinNotes: '固定便籤', quit: '結束 Brindlet',
      quickNote: '快速筆記', placeholder: '寫點什麼…', add: '新增',
      remove: '移除', close: '關閉', empty: '還沒有筆記',
      shortcutTaken: '{taken} 已被佔用，已改為 {instead}', edit: '修改', recognize: '辨識文字',
      preview: '預覽',
      settingsTitle: '設定', general: '一般', pinNotesOpen: '保持便籤展開',
      openAtLogin: '登入時開啟', showInTaskbar: '在工作列中顯示', appearance: '外觀',
      paper: '紙張', graphite: '石墨', glass: '玻璃', language: '語言',
      shortcuts: '快速鍵', collectSelectedText: '收取選取的文字', showNotes: '展開便籤',
      pressKeys: '請按下按鍵…', inUse: '已被佔用', updates: '更新',
      checkForUpdates: '檢查更新', updateAvailable: '有新版本 {version}',
      upToDate: '已是最新版本（{version}）', minimize: '最小化', keySpace: '空白鍵',
    },
    'ja': {
      settings: '設定…', collectImages: 'クリップボードの画像を自動で取り込む', pinNotes: 'メモを固定', quit: 'Brindlet を終了',
      quickNote: 'クイックメモ', placeholder: 'メモを入力…', add: '追加',
      remove: '削除', close: '閉じる', empty: 'メモはまだありません',
      shortcutTaken: '{taken} は使用中のため {instead} に変更しました', edit: '編集', recognize: '文字を認識',
      preview: 'プレビュー',
      settingsTitle: '設定', general: '一般', pinNotesOpen: 'メモを開いたまま固定',
      openAtLogin: 'ログイン時に開く', showInTaskbar: 'タスクバーに表示', appearance: '外観',
      paper: 'ペーパー', graphite: 'グラファイト', glass: 'ガラス', language: '言語',
      shortcuts: 'ショートカット', collectSelectedText: '選択したテキストを取り込む', showNotes: 'メモを表示',
      pressKeys: 'キーを押してください…', inUse: '使用中', updates: 'アップデート',
      checkForUpdates: 'アップデートを確認', updateAvailable: '新しいバージョン {version} があります',
      upToDate: '最新です（{version}）', minimize: 'しまう', keySpace: 'Space',
    },
    'ko': {
      settings: '설정…', collectImages: '클립보드 이미지 자동 수집', pinNotes: '메모 고정', quit: 'Brindlet 종료',
      quickNote: '빠른 메모', placeholder: '메모를 입력하세요…', add: '추가',
      remove: '제거', close: '닫기', empty: '아직 메모가 없습니다',
      shortcutTaken: '{taken} 단축키가 사용 중이라 {instead}(으)로 변경했습니다', edit: '편집', recognize: '텍스트 인식',
      preview: '미리 보기',
      settingsTitle: '설정', general: '일반', pinNotesOpen: '메모를 펼친 채 고정',
      openAtLogin: '로그인 시 열기', showInTaskbar: '작업 표시줄에 표시', appearance: '모양',
      paper: '종이', graphite: '그래파이트', glass: '유리', language: '언어',
      shortcuts: '단축키', collectSelectedText: '선택한 텍스트 수집', showNotes: '메모 펼치기',
      pressKeys: '키를 누르세요…', inUse: '사용 중', updates: '업데이트',
      checkForUpdates: '업데이트 확인', updateAvailable: '새 버전 {version} 사용 가능',
      upToDate: '최신 버전입니다 ({version})', minimize: '최소화', keySpace: 'Space',
    },
    'es': {
      settings: 'Ajustes…', collectImages: 'Recoger automáticamente las imágenes del portapapeles', pinNotes: 'Fijar notas', quit: 'Salir de Brindlet',
      quickNote: 'Nota rápida', placeholder: 'Escribe una nota…', add: 'Añadir',
      remove: 'Quitar', close: 'Cerrar', empty: 'Aún no hay notas',
      shortcutTaken: '{taken} está en uso; se cambió a {instead}', edit: 'Editar', recognize: 'Reconocer texto',
      preview: 'Vista previa',
      settingsTitle: 'Ajustes', general: 'General', pinNotesOpen: 'Mantener las notas abiertas',
      openAtLogin: 'Abrir al iniciar sesión', showInTaskbar: 'Mostrar en la barra de tareas',
      appearance: 'Apariencia', paper: 'Papel', graphite: 'Grafito', glass: 'Vidrio',
      language: 'Idioma', shortcuts: 'Atajos', collectSelectedText: 'Recoger el texto seleccionado',
      showNotes: 'Mostrar notas', pressKeys: 'Pulsa las teclas…', inUse: 'En uso',
      updates: 'Actualizaciones', checkForUpdates: 'Buscar actualizaciones',
      updateAvailable: 'Nueva versión {version} disponible', upToDate: 'Al día ({version})',
      minimize: 'Minimizar', keySpace: 'Espacio',
    },
  };

  let words = table.en;

  // Fills every element marked with data-text (its text), data-text-label (aria-label),
  // data-text-title (title) or data-text-placeholder under `scope`. A text already right is left
  // alone: a selection in it survives.
  function apply(scope) {
    for (const el of scope.querySelectorAll('[data-text]')) {
      if (el.textContent !== words[el.dataset.text]) {
        el.textContent = words[el.dataset.text];
      }
    }
    for (const el of scope.querySelectorAll('[data-text-label]')) {
      el.setAttribute('aria-label', words[el.dataset.textLabel]);
    }
    for (const el of scope.querySelectorAll('[data-text-title]')) {
      el.title = words[el.dataset.textTitle];
    }
    for (const el of scope.querySelectorAll('[data-text-placeholder]')) {
      el.placeholder = words[el.dataset.textPlaceholder];
    }
  }

  // One word by name, with {placeholders} filled from `values`.
  function word(name, values) {
    return String(words[name]).replace(/\{(\w+)\}/g, function (whole, key) {
      return values && key in values ? values[key] : whole;
    });
  }

  window.BrindletTexts = {
    setLocale: function (locale) { words = table[locale] || table.en; },
    apply: apply,
    word: word,
  };
})();
