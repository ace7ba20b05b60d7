// The document pane over real documents: a handbook that uses every
// treatment, references that scroll to their targets with the contents
// following, wide and narrow layouts, a broken file, and a document of
// thousands of sections built as it is read.
#include "app/ui/vardel_view/vardel_document_view.h"

#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/ui/vardel_view/contents_list.h"
#include "app/ui/vardel_view/document_pane.h"
#include "app/ui/vardel_view/note_view.h"
#include "unicode/utf16.h"

namespace veltrin::ui {
namespace {

std::u16string handbookText() {
    std::ifstream in(VELTRIN_VARDEL_TESTDATA "/handbook.vrdl", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return utf8ToUtf16(text.str());
}

std::shared_ptr<const vardel::DocumentSource> read(std::u16string text) {
    return std::make_shared<const vardel::DocumentSource>(
        vardel::DocumentSource::read(std::move(text)));
}

void settle() {
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The visible labels under `root` whose text (plain or rich) contains `text`.
std::vector<QLabel*> labels(QWidget* root, const QString& text) {
    std::vector<QLabel*> found;
    for (auto* label : root->findChildren<QLabel*>())
        if (label->isVisibleTo(root) && label->text().contains(text))
            found.push_back(label);
    return found;
}

QLabel* label(QWidget* root, const QString& text) {
    const auto found = labels(root, text);
    return found.empty() ? nullptr : found.front();
}

class DocumentViewTest : public ::testing::Test {
protected:
    void open(std::u16string text, QSize size = {1100, 700}) {
        pane = std::make_unique<DocumentPane>();
        pane->resize(size);
        pane->show();
        pane->setSource(read(std::move(text)), QStringLiteral("handbook.vrdl"));
        settle();
    }
    VardelDocumentView* view() const { return pane->documentView(); }
    // The element's top, in pixels below the viewport's top.
    int topInViewport(QWidget* element) const {
        return element->mapTo(view()->scrollArea()->viewport(), QPoint(0, 0)).y();
    }
    void waitForJump() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !view()->isJumping(); }, 3000));
        settle();
    }
    std::size_t sectionIndex(const std::u16string& key) const {
        const auto& sections = view()->shape()->sections;
        for (std::size_t i = 0; i < sections.size(); ++i)
            if (sections[i].key == key)
                return i;
        return sections.size();
    }

    std::unique_ptr<DocumentPane> pane;
};

TEST_F(DocumentViewTest, HandbookDrawsEveryTreatment) {
    open(handbookText());
    ASSERT_FALSE(pane->showsExplanation());
    auto* root = view();
    // The head.
    EXPECT_TRUE(label(root, "handbook.vrdl"));
    EXPECT_TRUE(label(root, ":draft"));
    EXPECT_TRUE(label(root, "@top"));
    EXPECT_TRUE(label(root, "%vardel 1 handbook"));
    EXPECT_TRUE(label(root, "Release handbook"));
    EXPECT_TRUE(label(root, "cuts, checks and ships"));
    // Build every section, as reading to the end would.
    for (const auto& section : view()->shape()->sections)
        ASSERT_TRUE(view()->elementFor(section.key)) << utf16ToUtf8(section.key);
    settle();

    // A banner-only note under the title, in lower case.
    EXPECT_TRUE(label(root, "owners") && labels(root, "owners").size() >= 2);
    // Settings, scalar colours and a resolved reference with its target.
    EXPECT_TRUE(label(root, "Ada Lovelace"));
    EXPECT_TRUE(label(root, ":releases"));
    EXPECT_TRUE(label(root, "2026-12-04T10:00:00Z"));
    EXPECT_TRUE(label(root, "@ship-window"));
    auto* next = label(root, "-&gt; @checks");
    ASSERT_TRUE(next);
    EXPECT_EQ(next->toolTip(), "checks");
    // An unresolved reference in the table is muted and says so.
    auto* nobody = label(root, "-> @nobody");
    ASSERT_TRUE(nobody);
    EXPECT_EQ(nobody->toolTip(), "not declared in this document");
    // Prose behind its note; chips; the glossary's prose.
    EXPECT_TRUE(label(root, "signed packages together with notes"));
    auto notes = root->findChildren<NoteView*>();
    ASSERT_FALSE(notes.empty());
    EXPECT_FALSE(notes.front()->isExpanded());
    EXPECT_TRUE(label(notes.front(), "What a release is for and how often one\u2026"));
    notes.front()->toggle()->click();
    EXPECT_TRUE(notes.front()->isExpanded());
    EXPECT_TRUE(label(root, "macos"));
    EXPECT_TRUE(label(root, ":arm64"));
    EXPECT_TRUE(label(root, "1.50"));
    EXPECT_TRUE(label(root, "only fixes for regressions"));
    // Breakdown values, a table's numeric column right-aligned, the
    // numbered list, hashes and bytes cut to eight bytes.
    EXPECT_TRUE(label(root, "42.5"));
    EXPECT_TRUE(label(root, "18.25"));
    auto* age = label(root, "36");
    ASSERT_TRUE(age);
    EXPECT_TRUE(age->alignment() & Qt::AlignRight);
    auto* role = label(root, "backup");
    ASSERT_TRUE(role);
    EXPECT_FALSE(role->alignment() & Qt::AlignRight);
    EXPECT_TRUE(label(root, "#sha256:9f86d081884c7d65\u2026"));
    EXPECT_TRUE(label(root, "~hex:0011223344556677\u2026"));
    EXPECT_TRUE(label(root, "Create the release branch from main"));
    // Numbers: a huge exponent is bounded with the exact value as tooltip;
    // a small negative decimal keeps its leading zero.
    auto* largest = label(root, "1e+999999999");
    ASSERT_TRUE(largest);
    EXPECT_EQ(largest->toolTip(), "1e999999999");
    EXPECT_TRUE(label(root, "-0.01250"));
    EXPECT_TRUE(label(root, "123456789012345678901234567890"));
    EXPECT_TRUE(label(root, "0.75f"));
    EXPECT_TRUE(label(root, "empty"));
    // Text can be selected.
    EXPECT_TRUE(label(root, "Ada Lovelace")->textInteractionFlags() & Qt::TextSelectableByMouse);
}

TEST_F(DocumentViewTest, ReferenceLinkScrollsToItsTargetAndTheContentsFollow) {
    open(handbookText());
    ASSERT_TRUE(view()->contentsRail()->isVisible());
    EXPECT_FALSE(view()->contentsCard()->isVisible());
    EXPECT_EQ(view()->railList()->count(), int(view()->shape()->sections.size()));
    EXPECT_EQ(view()->currentSection(), 0);

    auto* next = label(view(), "-&gt; @checks");
    ASSERT_TRUE(next);
    emit next->linkActivated("#");
    waitForJump();
    const int checks = int(sectionIndex(u"checks"));
    auto* target = view()->elementFor(u"checks");
    ASSERT_TRUE(target);
    const int place = int(view()->scrollArea()->viewport()->height() * 0.08);
    EXPECT_NEAR(topInViewport(target), place, 2);
    EXPECT_EQ(view()->currentSection(), checks);
    EXPECT_EQ(view()->railList()->currentRow(), checks);

    // A nested entry named by its "@" annotation: the field of the window.
    // (from the list of steps, further down)
    auto* toWindow = label(view()->elementFor(u"steps"), "-&gt; @ship-window");
    ASSERT_TRUE(toWindow);
    emit toWindow->linkActivated("#");
    waitForJump();
    auto* window = view()->elementFor(u"schedule.window");
    ASSERT_TRUE(window);
    EXPECT_NEAR(topInViewport(window), place, 2);
    EXPECT_EQ(view()->currentSection(), int(sectionIndex(u"schedule")));

    // Choosing an entry of the contents jumps to its section.
    const int people = int(sectionIndex(u"people"));
    auto* list = view()->railList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(people)).center());
    waitForJump();
    EXPECT_EQ(view()->currentSection(), people);
    EXPECT_NEAR(topInViewport(view()->elementFor(u"people")), place, 2);
}

TEST_F(DocumentViewTest, TheSectionWhoseTitlePassesNinetySixPixelsIsCurrent) {
    open(handbookText());
    auto* bar = view()->scrollArea()->verticalScrollBar();
    auto* third = view()->elementFor(view()->shape()->sections[2].key);
    settle();
    const int top = third->mapTo(view()->scrollArea()->widget(), QPoint(0, 0)).y();
    bar->setValue(top - 97);
    settle();
    EXPECT_EQ(view()->currentSection(), 1);
    bar->setValue(top - 96);
    settle();
    EXPECT_EQ(view()->currentSection(), 2);
    EXPECT_EQ(view()->railList()->currentRow(), 2);
}

TEST_F(DocumentViewTest, NarrowLayoutShowsACollapsedContentsCard) {
    open(handbookText(), {700, 700});
    EXPECT_FALSE(view()->contentsRail()->isVisible());
    auto* card = view()->contentsCard();
    ASSERT_TRUE(card->isVisible());
    EXPECT_FALSE(card->isExpanded());
    EXPECT_TRUE(label(card, "Contents"));
    EXPECT_TRUE(label(card, QString::number(view()->shape()->sections.size()) + " sections"));
    card->toggle()->click();
    settle();
    ASSERT_TRUE(card->list()->isVisible());
    const int glossary = int(sectionIndex(u"glossary"));
    QTest::mouseClick(card->list()->viewport(), Qt::LeftButton, {},
                      card->list()->visualItemRect(card->list()->item(glossary)).center());
    waitForJump();
    EXPECT_EQ(view()->currentSection(), glossary);

    // Wide again: the rail instead of the card.
    pane->resize(1000, 700);
    settle();
    EXPECT_TRUE(view()->contentsRail()->isVisible());
    EXPECT_FALSE(card->isVisible());
}

TEST_F(DocumentViewTest, OneSectionShowsNoContents) {
    open(u"only {a 1}", {1100, 700});
    EXPECT_FALSE(view()->contentsRail()->isVisible());
    pane->resize(600, 700);
    settle();
    EXPECT_FALSE(view()->contentsCard()->isVisible());
    EXPECT_TRUE(label(view(), "no header"));
}

TEST_F(DocumentViewTest, BrokenFileIsNotADocumentYet) {
    open(u"a 1\nb\n");
    EXPECT_TRUE(pane->showsExplanation());
    EXPECT_TRUE(label(pane.get(), "Not a document yet"));
    EXPECT_TRUE(label(pane.get(), "line 2, column 2: expected a value"));
    EXPECT_TRUE(label(pane.get(), "The File view shows it as it stands."));
    pane->setSource(nullptr, "x.vrdl");
    EXPECT_TRUE(label(pane.get(), "nothing to read"));
}

TEST_F(DocumentViewTest, ThousandsOfSectionsAreBuiltAsTheyAreReached) {
    std::u16string text;
    for (int i = 0; i < 3000; ++i) {
        const auto n = utf8ToUtf16(std::to_string(i));
        text += u"s" + n + u" {name \"section " + n + u"\", size " + n + u", tags [:a, :b, :c]}\n";
    }
    open(text);
    ASSERT_FALSE(pane->showsExplanation());
    const auto visible = labels(view(), "section ").size();
    EXPECT_GT(visible, 0u);
    EXPECT_LT(visible, 200u);  // only those near the viewport
    auto* list = view()->railList();
    list->scrollToBottom();
    settle();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(2999)).center());
    waitForJump();
    EXPECT_EQ(view()->currentSection(), 2999);
    auto* last = view()->elementFor(u"s2999");
    ASSERT_TRUE(last);
    EXPECT_TRUE(label(last, "section 2999"));
    EXPECT_GE(topInViewport(last), 0);
    EXPECT_LT(topInViewport(last), view()->scrollArea()->viewport()->height() / 2);
}

}  // namespace
}  // namespace veltrin::ui
