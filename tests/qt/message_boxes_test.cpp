// The VARN reader's message boxes: error icon, caption, owner and modality.
#include "qt/message_boxes.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QWidget>

TEST(message_boxes, consistency_warning_has_the_error_icon_and_no_caption_of_its_own) {
    const QString text = "Assertion Failed:\ncity_count <= 255\nFile VARNMapStuff, line 310";
    const auto box = make_warning_box(text);
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->windowTitle(), "");
    EXPECT_EQ(box->text(), text);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->parentWidget(), nullptr);
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
    // Ignore All is a button of its own and not one of Qt's standard buttons, so it does not
    // appear in this set and is looked up separately below.
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    ASSERT_NE(ignore_all_button(*box), nullptr);
    EXPECT_EQ(ignore_all_button(*box)->text(), "Ignore All");
}

TEST(message_boxes, load_error_has_its_caption_the_error_icon_and_the_owner) {
    QWidget owner;
    // The angle brackets matter: with Qt's automatic text format, something that looks like a tag
    // can be taken for markup and vanish from the path.
    const QString text = "Error loading Scn file\n/maps/<w>.scn\nUnable to find file.";
    const auto box = make_load_error_box(&owner, "File Error!", text);
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_EQ(box->windowTitle(), "File Error!");
    EXPECT_EQ(box->text(), text) << "shown as plain text, angle brackets and all";
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->parentWidget(), &owner);
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(ignore_all_button(*box), nullptr) << "only warnings can be ignored";
    // standardButtons does not report custom buttons, so the count is what shows that OK stands
    // alone here.
    EXPECT_EQ(box->buttons().size(), 1);
}
