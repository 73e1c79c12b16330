// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "base/PlatformError.h"
#include "character/engine/CharacterLibrary.h"
#include "character/engine/CharacterParser.h"

using namespace vellori;
using namespace vellori::testing;

namespace {

// Checks what CharacterParser accepts, how it words a refusal, and how CharacterLibrary finds and
// shares files. Most malformed input starts as the small document from tinyCharacter(), gets one
// change and is serialised again, so the expected fault points at that change. Table rows build
// their bytes in a lambda, and the parameterised test sends them through faultOf, which turns a
// thrown PlatformError into text. Later tests write real files into a CharacterFolder, because
// sound checks and load messages depend on where the character file lies.
QString faultOf(const QByteArray& bytes)
{
    try {
        CharacterParser::parse(bytes);
    } catch (const PlatformError& error) {
        // Other exception types are not caught, so they reach the test framework and fail the test
        // instead of passing as a parser fault.
        return QString::fromStdString(error.what());
    }
    // None of the expected faults occurs in this marker, so a row that loads by mistake fails, and
    // the failure output shows why.
    return QStringLiteral("<loaded>");
}

// Swaps only the art and leaves the parts list alone, so new art is still held against the parts
// of Tiny, such as 'arm'.
QByteArray withArt(const QString& art)
{
    QJsonObject character = tinyCharacter();
    character["art"] = art;
    return QJsonDocument(character).toJson();
}

// The name becomes part of the test's name, so it must be unique in the table and made of letters
// and digits.
struct MalformedCase {
    const char* name;
    // A function rather than ready bytes, so the document is built when the test runs and not
    // while the static table is being initialised.
    std::function<QByteArray()> bytes;
    // Only a fragment of the message; the test looks for it anywhere in the text.
    const char* fault;
};

// The callback changes a fresh document in place, so no row sees the edits of another.
QByteArray edited(const std::function<void(QJsonObject&)>& edit)
{
    QJsonObject character = tinyCharacter();
    edit(character);
    return QJsonDocument(character).toJson();
}

// Tiny, with a sound on the first key of Wave.
QJsonObject withSound(const QJsonValue& sound)
{
    QJsonObject character = tinyCharacter();
    QJsonObject animations = character["animations"].toObject();
    // Wave is replaced whole. The second key has no sound on purpose: the test with real sound
    // files checks that it stays empty.
    animations["Wave"] = QJsonObject{{"keys", QJsonArray{QJsonObject{{"at", 10}, {"sound", sound}}, QJsonObject{{"at", 60}}}}};
    character["animations"] = animations;
    // Returned as an object, not bytes, so table rows can serialise it and the file test can hand
    // it to folder.write().
    return character;
}

class MalformedCharacterFile : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedCharacterFile, IsRefusedWithItsFault)
{
    // The streamed part is evaluated only on failure and then builds and parses the input again,
    // so a row's lambda must give the same bytes on each call.
    EXPECT_TRUE(faultOf(GetParam().bytes()).contains(QLatin1String(GetParam().fault)))
        << faultOf(GetParam().bytes()).toStdString();
}

// The fragments spell out the parser's limits, so changing a limit means changing its row. Two
// rows reach theirs by counting: 61 letters plus ".wav" make a name of 65 characters, one past 64,
// which the message quotes cut to 16 letters, and 40 nested groups go past 32 levels.
const MalformedCase malformedCases[] = {
    {"NotJson", [] { return QByteArray("{\"format\": "); }, "not valid JSON"},
    {"NotAnObject", [] { return QByteArray("[1, 2]"); }, "must hold a JSON object"},
    {"ForeignFormat", [] { return edited([](QJsonObject& c) { c["format"] = "acs"; }); }, "not a Vellori character file"},
    {"FutureVersion", [] { return edited([](QJsonObject& c) { c["version"] = 2; }); }, "format version 2 is not supported"},
    {"NoName", [] { return edited([](QJsonObject& c) { c.remove("name"); }); }, "name must be a non-empty text"},
    {"HugeSize", [] { return edited([](QJsonObject& c) { c["size"] = QJsonArray{4000, 64}; }); }, "size must be a number from 16 to 512"},
    {"SlowVoice", [] { return edited([](QJsonObject& c) { c["voice"] = QJsonObject{{"voice", "en"}, {"pitch", 40}, {"range", 50}, {"rate", 10}}; }); },
     "voice.rate must be a number from 80 to 450"},
    {"UnknownParent", [] { return edited([](QJsonObject& c) {
         // toArray() and toObject() return copies, so a nested change has to be written back level
         // by level: part into array, array into character. Without that the document would stay
         // valid and load.
         QJsonArray parts = c["parts"].toArray();
         // The expected message names 'arm', so this row relies on tinyCharacter() listing that
         // part second.
         QJsonObject arm = parts[1].toObject();
         arm["parent"] = "nobody";
         parts[1] = arm;
         c["parts"] = parts;
     }); }, "the part 'arm' has the parent 'nobody'"},
    {"PoseOfUnknownPart", [] { return edited([](QJsonObject& c) {
         QJsonObject animations = c["animations"].toObject();
         animations["Wave"] = quickAnimation(60, "ghost");
         c["animations"] = animations;
     }); }, "names the unknown part 'ghost'"},
    {"RotationOutOfRange", [] { return edited([](QJsonObject& c) {
         QJsonObject animations = c["animations"].toObject();
         animations["Wave"] = quickAnimation(60, "arm", 5000);
         c["animations"] = animations;
     }); }, "rotate must be a number from -720 to 720"},
    {"KeysOutOfOrder", [] { return edited([](QJsonObject& c) {
         QJsonObject animations = c["animations"].toObject();
         // Keys are counted from 0 in messages: the key at 10 follows the one at 50 and is
         // reported as key 1.
         animations["Wave"] = QJsonObject{{"keys", QJsonArray{QJsonObject{{"at", 50}}, QJsonObject{{"at", 10}}}}};
         c["animations"] = animations;
     }); }, "animation 'Wave' key 1 comes before the key above it"},
    {"EndlessAnimation", [] { return edited([](QJsonObject& c) {
         QJsonObject animations = c["animations"].toObject();
         // No duration is given here, so the fault has to come from the key's own time.
         animations["Wave"] = QJsonObject{{"keys", QJsonArray{QJsonObject{{"at", 100000}}}}};
         c["animations"] = animations;
     }); }, "at must be a number from 0 to 8000"},
    {"LongerThanTheBudget", [] { return edited([](QJsonObject& c) {
         QJsonObject animations = c["animations"].toObject();
         // The key at 10 is within range, so only the duration is at fault; looping does not lift
         // the 8000 limit.
         animations["Wave"] = QJsonObject{{"loop", true}, {"duration", 60000}, {"keys", QJsonArray{QJsonObject{{"at", 10}}}}};
         c["animations"] = animations;
     }); }, "animation 'Wave' duration must be a number from 10 to 8000"},
    {"TooManyKeys", [] { return edited([](QJsonObject& c) {
         QJsonObject animations = c["animations"].toObject();
         QJsonArray keys;
         // Counts 0 to 64, which is 65 keys and one too many. The times rise and stay far below
         // 8000, so neither the order check nor the range check can answer first.
         for (int at = 0; at < 65; ++at)
             keys.append(QJsonObject{{"at", at}});
         animations["Wave"] = QJsonObject{{"keys", keys}};
         c["animations"] = animations;
     }); }, "animation 'Wave' must have 1 to 64 keys"},
    {"TooManyKeysInAll", [] { return edited([](QJsonObject& c) {
         QJsonObject animations = c["animations"].toObject();
         QJsonArray keys;
         // Exactly 64 keys, the most one animation may have, so that no single animation is
         // refused and only the total can be.
         for (int at = 0; at < 64; ++at)
             keys.append(QJsonObject{{"at", at}});
         // 65 animations of 64 keys make 4160, past the total of 4096; 64 of them would only reach
         // it.
         for (int index = 0; index < 65; ++index)
             animations[QStringLiteral("Heavy%1").arg(index)] = QJsonObject{{"keys", keys}};
         c["animations"] = animations;
     }); }, "the animations hold more than 4096 keys in all"},
    {"UnknownMouthShape", [] { return edited([](QJsonObject& c) {
         QJsonObject animations = c["animations"].toObject();
         animations["Wave"] = QJsonObject{{"keys", QJsonArray{QJsonObject{{"at", 10}, {"mouth", "Grin"}}}}};
         c["animations"] = animations;
     }); }, "unknown mouth shape 'Grin'"},
    {"MissingRoleAnimation", [] { return edited([](QJsonObject& c) {
         QJsonObject animations = c["animations"].toObject();
         // Only the animation goes; the appear role still names it, and that dangling name is what
         // must be caught.
         animations.remove("Appear");
         c["animations"] = animations;
     }); }, "the appear animation 'Appear' is missing"},
    {"MissingContinuation", [] { return edited([](QJsonObject& c) {
         QJsonObject animations = c["animations"].toObject();
         // Hold is continued by Release, so removing Release leaves Hold pointing at nothing.
         animations.remove("Release");
         c["animations"] = animations;
     }); }, "the continuing animation 'Release' is missing"},
    {"ArtWithoutPart", [] { return withArt("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 64 64'><g id='body'/></svg>"); },
     "the art has no top-level element with id 'arm'"},
    {"ArtNotXml", [] { return withArt("<svg><g id='body'></svg>"); }, "the art is not well-formed XML"},
    {"ArtNotSvg", [] { return withArt("<html/>"); }, "the art is not an SVG document"},
    {"ArtLoadsImages", [] { return withArt("<svg xmlns='http://www.w3.org/2000/svg'><image width='9' height='9'/></svg>"); },
     "the element <image>, which is not allowed"},
    {"ArtEntityBomb", [] { return withArt("<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY a 'aaaa'>]><svg>&a;</svg>"); },
     "declares a document type"},
    {"SoundInParentFolder", [] { return QJsonDocument(withSound("../x.wav")).toJson(); },
     "animation 'Wave' key 0.sound '../x.wav' must be a plain file name beside the character file"},
    {"SoundAbsolute", [] { return QJsonDocument(withSound("/etc/passwd")).toJson(); },
     "animation 'Wave' key 0.sound '/etc/passwd' must be a plain file name beside the character file"},
    {"SoundInSubfolder", [] { return QJsonDocument(withSound("a/b.wav")).toJson(); },
     "animation 'Wave' key 0.sound 'a/b.wav' must be a plain file name beside the character file"},
    {"SoundQtResource", [] { return QJsonDocument(withSound(":chime.wav")).toJson(); },
     "animation 'Wave' key 0.sound ':chime.wav' must be a plain file name beside the character file"},
    {"SoundNotWav", [] { return QJsonDocument(withSound("fanfare.mp3")).toJson(); },
     "animation 'Wave' key 0.sound 'fanfare.mp3' must name a .wav file"},
    {"SoundNameTooLong", [] { return QJsonDocument(withSound(QString(61, 'a') + ".wav")).toJson(); },
     "animation 'Wave' key 0.sound 'aaaaaaaaaaaaaaaa...' is longer than 64 characters"},
    {"SoundNotText", [] { return QJsonDocument(withSound(7)).toJson(); },
     "animation 'Wave' key 0.sound must be a non-empty text"},
    {"ArtTooDeep", [] { return withArt("<svg>" + QString("<g>").repeated(40) + QString("</g>").repeated(40) + "</svg>"); },
     "nested deeper than 32 levels"},
};

// Takes each row's name for its test, so a failure reads as IsRefusedWithItsFault/NotJson rather
// than as a bare index.
INSTANTIATE_TEST_SUITE_P(Table, MalformedCharacterFile, ::testing::ValuesIn(malformedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CharacterParser, FileFaultsNameTheFile)
{
    CharacterFolder folder;
    const QString path = folder.write("Broken.acs", QByteArray("{"));
    try {
        // parse() sees only bytes and cannot name a file; parseFile() puts the path in front of
        // the same fault.
        CharacterParser::parseFile(path);
        FAIL() << "a broken file loaded";
    } catch (const PlatformError& error) {
        // Compares only the start, since further detail about the JSON error may follow.
        EXPECT_TRUE(QString(error.what()).startsWith(QStringLiteral("Cannot load character file '%1': not valid JSON").arg(path)))
            << error.what();
    }
}

// Sound files are checked where the character file lies, not where the program runs.
TEST(CharacterParser, SoundFilesMustBeRegularFilesBesideTheCharacterFile)
{
    CharacterFolder folder;
    // This file is expected to load although its bytes are all zero: the parser is not asked to
    // judge what a sound file contains.
    folder.write("chime.wav", QByteArray(44, '\0'));
    // A folder whose name ends in .wav passes the rules for names, so only a look at the disk can
    // refuse it.
    QDir(folder.path()).mkdir("hall.wav");
    // 2097153 bytes, one more than the largest size allowed.
    folder.write("huge.wav", QByteArray(2 * 1024 * 1024 + 1, '\0'));
    CharacterFolder elsewhere;
    const QString secret = elsewhere.write("secret.wav", QByteArray(44, '\0'));
    // The link has a plain name in the right folder, yet its target lies in another one, which the
    // name alone cannot show.
    QFile::link(secret, QDir(folder.path()).filePath("outside.wav"));
    // This link stays inside the folder and is refused all the same: the rule is about being a
    // link, not about where it leads.
    QFile::link(QDir(folder.path()).filePath("chime.wav"), QDir(folder.path()).filePath("alias.wav"));
    const struct {
        const char* sound;
        const char* fault;  // empty: loads
    } cases[] = {
        {"chime.wav", ""},
        {"gone.wav", "animation 'Wave' key 0.sound names the sound file 'gone.wav', which does not exist"},
        {"hall.wav", "animation 'Wave' key 0.sound names 'hall.wav', which is not a regular file"},
        {"huge.wav", "animation 'Wave' key 0.sound names the sound file 'huge.wav', which is larger than 2097152 bytes"},
        {"outside.wav", "animation 'Wave' key 0.sound names 'outside.wav', which is a symbolic link, not a file"},
        {"alias.wav", "animation 'Wave' key 0.sound names 'alias.wav', which is a symbolic link, not a file"},
    };
    for (const auto& row : cases) {
        // Each row overwrites the same Tiny.acs, so the path stays fixed while the sound it names
        // changes.
        const QString path = folder.write("Tiny.acs", withSound(row.sound));
        try {
            const CharacterData character = CharacterParser::parseFile(path);
            // Reached only when the file loaded, which is right just for the row with an empty
            // fault.
            EXPECT_STREQ(row.fault, "") << row.sound << " loaded";
            // The parser turns the bare name into a full path under the canonical folder. The
            // expected path is made canonical as well, because the temporary folder may itself be
            // reached through a link.
            EXPECT_EQ(character.animation("Wave")->keys[0].sound, QDir(QDir(folder.path()).canonicalPath()).filePath(row.sound));
            EXPECT_TRUE(character.animation("Wave")->keys[1].sound.isEmpty());
        } catch (const PlatformError& error) {
            // The whole message must match here, unlike in the table above. An unexpected error on
            // chime.wav fails too, since its expected text ends after the colon.
            EXPECT_EQ(QString(error.what()), QStringLiteral("Cannot load character file '%1': %2").arg(path, row.fault));
        }
    }
}

TEST(CharacterParser, TinyCharacterLoadsWithItsRig)
{
    const CharacterData character = CharacterParser::parse(QJsonDocument(tinyCharacter()).toJson());
    EXPECT_EQ(character.name, "Tiny");
    EXPECT_EQ(character.size, QSize(64, 64));
    // An assertion, not an expectation, because the next lines index into parts.
    ASSERT_EQ(character.parts.size(), 8u);  // the figure root and seven parts
    // A parent is kept as an index into parts, so indexes are compared, not names.
    EXPECT_EQ(character.parts[size_t(character.partIndex("arm"))].parent, character.partIndex("body"));
    EXPECT_TRUE(character.parts[size_t(character.partIndex("prop"))].hiddenAtRest);
    EXPECT_EQ(character.animation("wave"), character.animation("WAVE"));  // names match in any case
    EXPECT_EQ(character.animation("Hold")->continuedBy, "Release");
}

TEST(CharacterParser, MerlinHasTheWholeVocabularyAndAFriendlyVoice)
{
    // Reads the Merlin.acs that the library's own search finds, so this test also needs the assets
    // folder to be reachable.
    const CharacterData merlin = CharacterParser::parseFile(CharacterLibrary::locate("Merlin.acs"));
    EXPECT_EQ(merlin.name, "Merlin");
    EXPECT_EQ(merlin.size, QSize(128, 128));
    for (const char* name : {"Announce", "Greet", "GestureLeft", "Read", "Decline", "GetAttention", "GetAttentionReturn",
                             "Confused", "Search", "Write", "WriteReturn"}) {
        const Animation* animation = merlin.animation(name);
        // Stops the test at a missing animation, before the pointer is used below.
        ASSERT_NE(animation, nullptr) << name;
        EXPECT_GT(animation->duration, 500) << name;
        EXPECT_LE(animation->duration, 5000) << name;  // requests are brief; the queue waits for them
    }
    EXPECT_EQ(merlin.animation("GetAttention")->continuedBy, "GetAttentionReturn");
    EXPECT_EQ(merlin.animation("Write")->continuedBy, "WriteReturn");
    // The fanfare sounds as the trumpet comes up, and ships beside the file.
    const std::vector<Keyframe>& announce = merlin.animation("Announce")->keys;
    // Finds the first key that carries a sound; the assertion after it guards the iterator before
    // it is dereferenced.
    const auto fanfare = std::find_if(announce.begin(), announce.end(), [](const Keyframe& key) { return !key.sound.isEmpty(); });
    ASSERT_NE(fanfare, announce.end());
    EXPECT_EQ(QFileInfo(fanfare->sound).fileName(), "merlin-fanfare.wav");
    EXPECT_TRUE(QFileInfo(fanfare->sound).isFile());
    // The trumpet has to be visible and at full scale in the very key that starts the sound, not
    // in a later one.
    EXPECT_TRUE(fanfare->poses.at(merlin.partIndex("trumpet")).visible);
    EXPECT_EQ(fanfare->poses.at(merlin.partIndex("trumpet")).scaleX, 1.0);
    EXPECT_FALSE(merlin.roles.idle.isEmpty());
    EXPECT_TRUE(merlin.voice.voice.startsWith("en"));
    EXPECT_LT(merlin.voice.pitch, 50);
}

TEST(CharacterLibrary, LooksInTheOverrideFolderFirstAndNamesMissingFiles)
{
    CharacterFolder folder;
    // Tiny's content under Merlin's file name: reading the name "Tiny" later proves that this file
    // was loaded and not the shipped one.
    const QString path = folder.write("Merlin.acs", tinyCharacter());
    // The environment belongs to the whole process, so the old value is kept to be put back for
    // the tests that follow.
    const QByteArray saved = qgetenv("VELLORI_ASSETS");
    qputenv("VELLORI_ASSETS", folder.path().toUtf8());
    EXPECT_EQ(CharacterLibrary::locate("Merlin.acs"), QFileInfo(path).canonicalFilePath());
    CharacterLibrary library;
    EXPECT_EQ(library.load("Merlin.acs")->name, "Tiny");
    // Compares the returned pointers: a bare name and a full path to the same file must lead to
    // one shared character.
    EXPECT_EQ(library.load("Merlin.acs"), library.load(path));  // parsed once
    try {
        library.load("Nobody.acs");
        FAIL() << "a missing file loaded";
    } catch (const PlatformError& error) {
        // The message lists the folders searched, and the override comes first, so its path
        // follows directly after "not found in".
        EXPECT_TRUE(QString(error.what()).startsWith("Cannot load character file 'Nobody.acs': not found in " + folder.path()))
            << error.what();
    }
    qputenv("VELLORI_ASSETS", saved);
}

} // namespace
