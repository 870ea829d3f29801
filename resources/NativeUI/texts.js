// The page's own few words. The page cannot read menus.json (file pages may not read other
// files), so they live here, keyed like the locales the native side sends in "state".
(function () {
  'use strict';

  const table = {
    'en': {
      settings: 'Settings…', collectImages: 'Collect copied images', pinNotes: 'Pin notes', quit: 'Quit Brindlet',
      quickNote: 'Quick note', placeholder: 'Write a note…', add: 'Add',
      remove: 'Remove', close: 'Close', empty: 'No notes yet',
      shortcutTaken: '{taken} is in use, changed to {instead}', edit: 'Edit', recognize: 'Recognize text',
    },
    'zh-Hans': {
      settings: '设置…', collectImages: '收集复制的图片', pinNotes: '固定便签', quit: '退出 Brindlet',
      quickNote: '快速笔记', placeholder: '写点什么…', add: '添加',
      remove: '移除', close: '关闭', empty: '还没有笔记',
      shortcutTaken: '{taken} 被占用，已修改为 {instead}', edit: '修改', recognize: '识别文字',
    },
    'zh-Hant': {
      settings: '設定…', collectImages: '收集複製的圖片', pinNotes: '固定便籤', quit: '結束 Brindlet',
      quickNote: '快速筆記', placeholder: '寫點什麼…', add: '新增',
      remove: '移除', close: '關閉', empty: '還沒有筆記',
      shortcutTaken: '{taken} 已被佔用，已改為 {instead}', edit: '修改', recognize: '辨識文字',
    },
    'ja': {
      settings: '設定…', collectImages: 'コピーした画像を集める', pinNotes: 'メモを固定', quit: 'Brindlet を終了',
      quickNote: 'クイックメモ', placeholder: 'メモを入力…', add: '追加',
      remove: '削除', close: '閉じる', empty: 'メモはまだありません',
      shortcutTaken: '{taken} は使用中のため {instead} に変更しました', edit: '編集', recognize: '文字を認識',
    },
    'ko': {
      settings: '설정…', collectImages: '복사한 이미지 모으기', pinNotes: '메모 고정', quit: 'Brindlet 종료',
      quickNote: '빠른 메모', placeholder: '메모를 입력하세요…', add: '추가',
      remove: '제거', close: '닫기', empty: '아직 메모가 없습니다',
      shortcutTaken: '{taken} 단축키가 사용 중이라 {instead}(으)로 변경했습니다', edit: '편집', recognize: '텍스트 인식',
    },
    'es': {
      settings: 'Ajustes…', collectImages: 'Recoger imágenes copiadas', pinNotes: 'Fijar notas', quit: 'Salir de Brindlet',
      quickNote: 'Nota rápida', placeholder: 'Escribe una nota…', add: 'Añadir',
      remove: 'Quitar', close: 'Cerrar', empty: 'Aún no hay notas',
      shortcutTaken: '{taken} está en uso; se cambió a {instead}', edit: 'Editar', recognize: 'Reconocer texto',
    },
  };

  let words = table.en;

  // Fills every element marked with data-text (its text), data-text-label (aria-label) or
  // data-text-placeholder under `scope`.
  function apply(scope) {
    for (const el of scope.querySelectorAll('[data-text]')) {
      el.textContent = words[el.dataset.text];
    }
    for (const el of scope.querySelectorAll('[data-text-label]')) {
      el.setAttribute('aria-label', words[el.dataset.textLabel]);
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
