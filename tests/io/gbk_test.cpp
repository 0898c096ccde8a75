#include "io/gbk.h"

#include <gtest/gtest.h>

namespace ferolin {
namespace {

TEST(Gbk, ConvertsBothWaysAndRejectsWhatItCannotHold) {
    EXPECT_EQ(Utf8ToGbk("K0+0 曲线°′″"), "K0+0 \xC7\xFA\xCF\xDF\xA1\xE3\xA1\xE4\xA1\xE5");
    EXPECT_EQ(GbkToUtf8("\xC7\xFA\xCF\xDF\xA1\xE3"), "曲线°");
    EXPECT_EQ(Utf8ToGbk("a😀"), std::nullopt);
    EXPECT_EQ(Utf8ToGbk("\xC7\xFA"), std::nullopt);  // GBK bytes are not UTF-8
    EXPECT_EQ(GbkToUtf8("ab\xC7"), std::nullopt);    // a lead byte cut off at the end
    EXPECT_EQ(InvalidGbkOffset("ab\xC7\xFA\x81\x20"), 4u);
    EXPECT_EQ(InvalidGbkOffset("ab\xC7\xFA"), std::nullopt);
    EXPECT_EQ(FirstCharacterNotInGbk("线😀é"), "😀");
    EXPECT_EQ(FirstCharacterNotInGbk("线路"), std::nullopt);
}

TEST(Gbk, RecognisesWellFormedUtf8Only) {
    EXPECT_TRUE(IsValidUtf8("plain 线路 😀"));
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));          // overlong
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));      // surrogate
    EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80"));  // above U+10FFFF
    EXPECT_FALSE(IsValidUtf8("\xE7\xBA"));          // cut off
}

TEST(Gbk, DecodesAFileAsUtf8OnlyWhenItSaysSoOrHoldsAThreeByteCharacter) {
    const auto bom = DecodeFileText(
        "\xEF\xBB\xBF"
        "a,b");
    ASSERT_TRUE(bom);
    EXPECT_EQ(bom->text, "a,b");
    EXPECT_EQ(bom->encoding, TextEncoding::Utf8);

    const auto utf8 = DecodeFileText("线路,1");
    ASSERT_TRUE(utf8);
    EXPECT_EQ(utf8->encoding, TextEncoding::Utf8);

    const auto gbk = DecodeFileText("\xCF\xDF\xC2\xB7,1");
    ASSERT_TRUE(gbk);
    EXPECT_EQ(gbk->text, "线路,1");
    EXPECT_EQ(gbk->encoding, TextEncoding::Gbk);

    // GBK text whose every character is also a valid two-byte UTF-8 sequence stays GBK.
    const struct {
        const char* gbk;
        const char* text;
    } twoByteLookalikes[] = {
        {"3\xD4\xB2,131.884", "3圆,131.884"},  // 圆 reads as U+0532 in UTF-8
        {"\xD6\xB1", "直"},
        {"\xCA\xBE\xC2\xB7", "示路"},
        {"\xD6\xB1\r\n\xD4\xB2\r\n", "直\r\n圆\r\n"},
    };
    for (const auto& c : twoByteLookalikes) {
        const auto decoded = DecodeFileText(c.gbk);
        ASSERT_TRUE(decoded) << c.text;
        EXPECT_EQ(decoded->text, c.text);
        EXPECT_EQ(decoded->encoding, TextEncoding::Gbk) << c.text;
    }
    // One three-byte character among two-byte ones makes it UTF-8.
    const auto mixed = DecodeFileText("\xC2\xB0,线");
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->encoding, TextEncoding::Utf8);

    EXPECT_FALSE(DecodeFileText("\xEF\xBB\xBF\xCF\xDF"));  // says UTF-8 but is not
    EXPECT_FALSE(DecodeFileText("\x81\x20"));
}

// The view of a file's bytes that large files are read through: the very text DecodeFileText gives for
// bytes it reads as UTF-8 (a mark dropped), and nothing for bytes it reads as GBK or refuses.
TEST(Gbk, Utf8FileTextIsTheDecodedTextWhereTheFileIsUtf8) {
    for (const std::string& bytes :
         {std::string("\xEF\xBB\xBF"
                      "a,b"),
          std::string("线路,1"), std::string("\xEF\xBB\xBF"), std::string("\xCF\xDF\xC2\xB7,1"),
          std::string("3\xD4\xB2,131.884"), std::string("\xC2\xB0,线"), std::string("\xEF\xBB\xBF\xFF"),
          std::string("\x81\x20"), std::string("plain,ascii")}) {
        const auto decoded = DecodeFileText(bytes);
        const auto view = Utf8FileText(bytes);
        if (decoded && decoded->encoding == TextEncoding::Utf8) {
            ASSERT_TRUE(view) << bytes;
            EXPECT_EQ(*view, decoded->text) << bytes;
            EXPECT_TRUE(view->data() >= bytes.data() && view->data() <= bytes.data() + bytes.size()) << bytes;
        } else {
            EXPECT_FALSE(view) << bytes;
        }
    }
}

}  // namespace
}  // namespace ferolin
