/*
 * Shows the one file that VeltrinState has selected, as a header over a stack of body pages that
 * are all built once and only switched between. The state's changed() signal and setFile() both
 * lead to redraw(). It does nothing unless the selection is this file; otherwise it keeps only the
 * loaded data whose path is this file, syncs the editor and the parsed document, and picks the
 * chosen view the first time content arrives for a repository and path. It then works out the
 * views on offer, falls back to File where the chosen one cannot be shown, rebuilds the header's
 * actions when needed and picks the page. Edits flow from the editor into the state as a draft.
 * During a save, savingKey_ and the saves_ counter keep redraw from reloading the editor; when the
 * last save ends, text typed meanwhile becomes the draft again.
 */
#include "app/ui/file_view/file_detail.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "app/ui/common/busy_indicator.h"
#include "app/ui/common/filled_button.h"
#include "app/ui/common/formatting.h"
#include "app/ui/common/header_bar.h"
#include "app/ui/common/text_color.h"
#include "app/ui/common/text_labels.h"
#include "app/ui/common/veltrin_theme.h"
#include "app/ui/file_view/blame_view.h"
#include "app/ui/file_view/code_editor.h"
#include "app/ui/file_view/diff_view.h"
#include "app/ui/file_view/highlighting_editing_controller.h"
#include "app/ui/file_view/text_view.h"
#include "app/ui/vardel_view/document_pane.h"
#include "highlight/language_table.h"
#include "unicode/utf16.h"

namespace veltrin::ui {

namespace {

// Captions of the switch's buttons. The final return is reached only for a value outside the enum.
QString labelOf(FileView view) {
    switch (view) {
        case FileView::document:
            return QStringLiteral("Document");
        case FileView::file:
            return QStringLiteral("File");
        case FileView::diff:
            return QStringLiteral("Diff");
        case FileView::blame:
            return QStringLiteral("Blame");
    }
    return {};
}

// The suffix test ignores case, so "docs/Guide.VRDL" counts as a document.
bool isDocumentPath(const std::string& path) {
    return QString::fromStdString(path).endsWith(QStringLiteral(".vrdl"), Qt::CaseInsensitive);
}

// Runs an operation of the state without waiting for it; the view is not
// touched once it is under way.
template <class T>
void start(QCoro::Task<T> task) {
    // The wrapping coroutine takes the task and awaits it, so the result is dropped and the caller
    // has nothing to wait on.
    [](QCoro::Task<T> running) -> QCoro::Task<> { co_await running; }(std::move(task));
}

}  // namespace

// Every page is created here once; redraw() only changes which one is current, which is why the
// editor's cursor and the views' scroll positions outlive notifications.
FileDetail::FileDetail(VeltrinState& state, QWidget* parent) : QWidget(parent), state_(state) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new Header;
    column->addWidget(header_);

    body_ = new QStackedWidget;
    column->addWidget(body_, 1);

    loading_ = centredBusyIndicator();
    body_->addWidget(loading_);

    auto* editorPage = new QWidget;
    auto* editorMargin = new QVBoxLayout(editorPage);
    // redraw() selects this page through editor_->parentWidget(), so the editor must stay a direct
    // child of editorPage.
    editorMargin->setContentsMargins(8, 0, 8, 8);
    editor_ = new CodeEditor;
    editorMargin->addWidget(editor_);
    body_->addWidget(editorPage);
    // Each edit goes to the state as the file's draft; Ctrl+S reaches save() through
    // saveRequested.
    connect(editor_, &CodeEditor::edited, this, &FileDetail::editorChanged);
    connect(editor_, &CodeEditor::saveRequested, this, &FileDetail::save);

    textView_ = new TextView;
    body_->addWidget(textView_);

    diffView_ = new DiffView;
    body_->addWidget(diffView_);

    blamePage_ = new QWidget;
    // The blame page stacks a busy indicator over the blame view. redraw() casts
    // blamePage_->layout() back to QStackedLayout, so this has to stay the page's layout.
    auto* blameStack = new QStackedLayout(blamePage_);
    blameLoading_ = centredBusyIndicator();
    blameStack->addWidget(blameLoading_);
    blameView_ = new BlameView;
    blameStack->addWidget(blameView_);
    body_->addWidget(blamePage_);
    blameView_->onCommitClicked([this](const std::string& commit) {
        // Selecting the commit may replace this view at once: leave the
        // click's handling first.
        QMetaObject::invokeMethod(
            this,
            [this, commit] {
                // The file is passed as the place to return to, so the state can bring the pane
                // back to this file after the commit.
                start(state_.selectCommit(repository_, commit, FileSelected{repository_, path_}));
            },
            Qt::QueuedConnection);
    });

    documentPane_ = new DocumentPane;
    body_->addWidget(documentPane_);

    message_ = new QLabel;
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    message_->setMargin(24);
    new TextColor(message_, mutedText);
    body_->addWidget(message_);

    // Every change in the state redraws; changes while another selection is current are ignored in
    // redraw().
    connect(&state_, &VeltrinState::changed, this, &FileDetail::redraw);
}

FileDetail::~FileDetail() = default;

// A new repository or path changes key(), so the next redraw with content chooses the view again;
// the same file keeps view_.
void FileDetail::setFile(const std::string& repository, const std::string& path) {
    repository_ = repository;
    path_ = path;
    redraw();
}

void FileDetail::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        styleSaveButton();
}

// Spontaneous hide events come from the window system, such as minimising; a hide() from code is
// not spontaneous. Clearing viewKey_ makes the next redraw choose the view again, and clearing
// editorKey_ makes syncEditor reload the text.
void FileDetail::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Replaced by another view (not merely minimised): start afresh when
    // shown again.
    if (!event->spontaneous()) {
        viewKey_.reset();
        editorKey_.reset();
    }
}

void FileDetail::redraw() {
    // The state holds what was loaded for the selected file only; while
    // another selection is shown this view is out of sight and waits.
    if (path_.empty() || state_.selection() != Selection(FileSelected{repository_, path_}))
        return;
    // Loaded data for another path counts as not loaded, so the body shows the loading indicator
    // rather than another file's content.
    const FileContent* content = state_.fileContent() && state_.fileContent()->path == path_
                                     ? &*state_.fileContent()
                                     : nullptr;
    const FileDiff* diff =
        state_.fileDiff() && state_.fileDiff()->path == path_ ? &*state_.fileDiff() : nullptr;
    const BlameData* blame =
        state_.blame() && state_.blame()->path == path_ ? &*state_.blame() : nullptr;
    const Revision revision = state_.revisionFor(repository_);
    const bool draft = state_.hasDraft(repository_, path_);

    // The editor is used only in the working tree, for text that is not binary and has `modified`
    // set; every other case falls through to the read-only pages.
    const bool editable = revision.kind == RevisionKind::workingTree && content && content->text &&
                          !content->binary && content->modified;
    if (editable)
        syncEditor(*content);

    // Other files hold no document (nor keep the last one alive).
    const bool isDocument = isDocumentPath(path_);
    // The draft wins over the file's text; a non-document path passes nullopt, which drops any
    // document kept from an earlier file.
    syncDocument(!isDocument ? std::nullopt
                 : draft     ? state_.draftFor(repository_, path_)
                 : content   ? content->text
                             : std::nullopt);

    // The view is chosen once per key, at the first redraw that has content; later notifications
    // leave view_ alone.
    if (content && viewKey_ != key()) {
        viewKey_ = key();
        // A one-shot wish left by the commit view; it only counts for text.
        const bool wantsBlame =
            state_.consumeWantsBlameView(repository_, path_) && !content->binary;
        // document() being non-null means the text read as a document. A .vrdl file that fails to
        // read opens in File, with Document still on offer.
        const bool readsAsDocument = isDocument && document_ && document_->document();
        view_ = readsAsDocument ? FileView::document
                : wantsBlame    ? FileView::blame
                                : FileView::file;
        if (view_ == FileView::blame)
            start(state_.loadBlame(repository_, revision, path_));
    }

    // The views follow the enum's order, and each button's id is the enum value, which is how
    // idClicked maps back to a view.
    std::vector<FileView> views;
    if (isDocument)
        views.push_back(FileView::document);
    views.push_back(FileView::file);
    if (diff)
        views.push_back(FileView::diff);
    if (content && !content->binary)
        views.push_back(FileView::blame);

    // Only shown_ falls back; view_ stays as chosen. So once the draft goes away, or the missing
    // data arrives, the chosen view returns on its own.
    shown_ = view_;
    if (shown_ == FileView::diff && (draft || !diff))
        shown_ = FileView::file;
    if (shown_ == FileView::blame && !(content && !content->binary))
        shown_ = FileView::file;
    if (shown_ == FileView::document && !isDocument)
        shown_ = FileView::file;

    // The name is the last path component, for example "src/main.c" gives "main.c".
    const auto slash = path_.rfind('/');
    const QString name =
        QString::fromStdString(slash == std::string::npos ? path_ : path_.substr(slash + 1));
    header_->setTitle(name);
    header_->setSubtitle(QString::fromStdString(path_ + " · " + revision.label()) +
                         (draft ? QStringLiteral(" · unsaved") : QString()));
    updateHeader(draft, views);

    // The order of the branches sets precedence: loading first, then the document, diff and blame
    // pages, then the editor, then a message, and the read-only text last.
    if (!content) {
        body_->setCurrentWidget(loading_);
    } else if (shown_ == FileView::document) {
        documentPane_->setSource(document_, name);
        body_->setCurrentWidget(documentPane_);
    } else if (shown_ == FileView::diff) {
        diffView_->setDiff(*diff);
        body_->setCurrentWidget(diffView_);
    } else if (shown_ == FileView::blame) {
        // The blame page keeps its busy indicator until blame data for this path is in the state;
        // choose() or the first view choice starts loading it.
        auto* stack = static_cast<QStackedLayout*>(blamePage_->layout());
        if (blame) {
            blameView_->setBlame(path_, *blame);
            stack->setCurrentWidget(blameView_);
        } else {
            stack->setCurrentWidget(blameLoading_);
        }
        body_->setCurrentWidget(blamePage_);
    } else if (editable) {
        body_->setCurrentWidget(editor_->parentWidget());
    } else if (content->binary || content->message) {
        // A 2048-byte binary file reads "Binary file, 2.0 kB". Otherwise the content's own message
        // is shown.
        message_->setText(content->binary ? QStringLiteral("Binary file, ") + _size(content->size)
                                          : QString::fromStdString(*content->message));
        body_->setCurrentWidget(message_);
    } else {
        // value_or("") covers content that has no text and no message.
        textView_->setText(path_, content->text.value_or(""));
        body_->setCurrentWidget(textView_);
    }
}

// The text is the draft, then the file's text, then empty. The grammar is set again on each call,
// but the text is reloaded only when the key or the text differs from what the editor was last
// given. Because editorChanged() records the typed text first, redraws caused by typing skip the
// reload and keep the cursor.
void FileDetail::syncEditor(const FileContent& content) {
    const auto draft = state_.draftFor(repository_, path_);
    const std::string& text = draft ? *draft : content.text ? *content.text : std::string();
    editor_->controller().setGrammar(highlight::grammarForPath(path_));
    if (editorKey_ == key() && editorText_ == text)
        return;
    // While its own save runs, the state still holds the text from before
    // the save: the editor keeps what it shows (what is being saved, and
    // anything typed since) instead of going back to it.
    if (editorKey_ == key() && savingKey_ == key())
        return;
    editorKey_ = key();
    editorText_ = text;
    // The editor reloads at its current cursor position. The tests expect a position past the end
    // to end up at the text's end, for example 34 becomes 18 in the revert case.
    editor_->load(text, editor_->textCursor().position());
}

// The document is parsed again only when its text changes. Each change makes a new DocumentSource
// object, so document() returns a different pointer afterwards, and the pane can keep the shared
// one it was given.
void FileDetail::syncDocument(const std::optional<std::string>& text) {
    if (!text) {
        document_.reset();
        documentText_.reset();
        return;
    }
    if (documentText_ == text)
        return;
    documentText_ = text;
    document_ = std::make_shared<const vardel::DocumentSource>(
        vardel::DocumentSource::read(utf8ToUtf16(*text)));
}

// editorText_ is set before the state hears of the edit, so any redraw that follows finds the
// editor already holding this text and does not reload it.
void FileDetail::editorChanged() {
    editorText_ = editor_->fileText();
    state_.editFile(repository_, path_, editorText_);
}

// The segment checks are updated on every call. The actions are rebuilt only when the draft flag
// or the list of views changes, and the existing segment row is reused when only the draft
// changed.
void FileDetail::updateHeader(bool draft, const std::vector<FileView>& views) {
    if (segments_) {
        for (auto* button : segments_->buttons())
            button->setChecked(segments_->id(button) == static_cast<int>(shown_));
    }
    std::pair<bool, std::vector<FileView>> wanted{draft, views};
    if (actionsFor_ == wanted)
        return;
    const bool sameViews = actionsFor_ && actionsFor_->second == views;
    actionsFor_ = wanted;

    std::vector<QWidget*> actions;
    // A Save button exists only while there is a draft; styleSaveButton() does nothing while this
    // is null.
    saveButton_ = nullptr;
    if (draft) {
        auto* revert = new QPushButton(QStringLiteral("Revert"));
        revert->setFlat(true);
        connect(revert, &QPushButton::clicked, this, &FileDetail::revert);
        actions.push_back(revert);
        saveButton_ = new QPushButton(QStringLiteral("Save"));
        connect(saveButton_, &QPushButton::clicked, this, &FileDetail::save);
        styleSaveButton();
        actions.push_back(saveButton_);
    }
    if (views.size() >= 2) {
        // The same list of views keeps the same row and buttons, so only Revert and Save are made
        // again.
        if (!sameViews || !segments_) {
            segmentRow_ = new QWidget;
            auto* layout = new QHBoxLayout(segmentRow_);
            layout->setContentsMargins(8, 0, 0, 0);
            layout->setSpacing(0);
            segments_ = new QButtonGroup(segmentRow_);
            segments_->setExclusive(true);
            for (const auto view : views) {
                auto* segment = new QToolButton;
                segment->setText(labelOf(view));
                segment->setCheckable(true);
                segment->setProperty("segment", true);
                segment->setChecked(view == shown_);
                segments_->addButton(segment, static_cast<int>(view));
                layout->addWidget(segment);
            }
            connect(segments_, &QButtonGroup::idClicked, this,
                    [this](int id) { choose(static_cast<FileView>(id)); });
        }
        actions.push_back(segmentRow_);
    } else {
        // With one view there is no switch at all, as for a binary file with no diff.
        segments_ = nullptr;
        segmentRow_ = nullptr;
    }
    // The header deletes the replaced widgets later; out of sight now.
    for (auto& previous : actionWidgets_)
        if (previous && std::find(actions.begin(), actions.end(), previous.data()) == actions.end())
            previous->hide();
    // The widgets are held as QPointer, so ones the header has already deleted read as null in the
    // loop above on the next rebuild.
    actionWidgets_.assign(actions.begin(), actions.end());
    header_->setActions(std::move(actions));
}

// Called when the button is made and on every palette change, so the filled style follows the
// current theme.
void FileDetail::styleSaveButton() {
    if (!saveButton_)
        return;
    styleFilledButton(saveButton_, themeOf(this).scheme, QString());
}

// Choosing Blame starts the load; the redraw shows the blame page's busy indicator until the data
// arrives.
void FileDetail::choose(FileView view) {
    view_ = view;
    if (view == FileView::blame)
        start(state_.loadBlame(repository_, state_.revisionFor(repository_), path_));
    redraw();
}

void FileDetail::revert() {
    // Forgetting the editor's file makes the redraw that follows reload it.
    editorKey_.reset();
    state_.discardDraft(repository_, path_);
}

// With no draft there is nothing to save. saves_ counts overlapping saves, so only the last one to
// finish clears savingKey_: after two quick Ctrl+S presses the first finish leaves 1 and returns,
// and the second reaches 0. The QPointer stops the continuation from touching a view that was
// deleted during the await.
void FileDetail::save() {
    if (!state_.hasDraft(repository_, path_))
        return;
    savingKey_ = key();
    ++saves_;
    [](QPointer<FileDetail> self, QCoro::Task<bool> saving) -> QCoro::Task<> {
        co_await saving;
        if (!self || --self->saves_ > 0)
            co_return;
        self->savingKey_.reset();
        self->keepTypedWhileSaving();
        self->redraw();
    }(QPointer<FileDetail>(this), state_.saveFile(repository_, path_));
}

// For example, "x" is saved, then "y" is typed at position 1. The file then reads "xone\n" while
// the editor holds "xyone\n", and that text becomes the draft again.
void FileDetail::keepTypedWhileSaving() {
    // A save drops the file's draft once written, even one typed into the
    // editor while the save ran; the editor still holds that text, so it
    // becomes the draft again instead of being replaced by the saved file.
    const auto& content = state_.fileContent();
    // Nothing is done when the editor holds another file, a draft already exists, the loaded
    // content is for another path or has no text, or the editor's text equals the saved text.
    if (editorKey_ != key() || state_.hasDraft(repository_, path_) || !content ||
        content->path != path_ || !content->text || *content->text == editorText_)
        return;
    state_.editFile(repository_, path_, editorText_);
}

}  // namespace veltrin::ui
