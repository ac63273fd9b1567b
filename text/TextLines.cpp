// Loading and paging text files by the archive's line rules.
#include "text/TextLines.hpp"

namespace {
// Fills a fixed set of line slots from archive files and hands them out through one shared cursor.
// Loads append at count, so several files can be read as one text. getLines moves the cursor past
// a paragraph and the blanks after it; peekLine and getPart are built on it and inherit its rules.
bool startsWith(const s3d::String& s, const char16_t* prefix) {
    const s3d::String p(prefix);
    return s.size() >= p.size() && s.compare(0, p.size(), p) == 0;
}
bool endsWith(const s3d::String& s, const char16_t* suffix) {
    const s3d::String p(suffix);
    return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}
}  // namespace

bool TextLines::load(s3d::FileArchive& archive, const s3d::String& path) {
    if (count >= capacity) return false;
    if (!endsWith(path, u".txt")) return false;
    const s3d::ArchivedFileReader file = archive.load(path);
    if (!file.isOpen()) return false;
    s3d::TextReader reader(file);
    if (!reader.isOpen()) return false;
    while (count < capacity) {
        s3d::String& slot = lines[size_t(count)];
        if (!reader.readLine(slot)) return true;
        if (startsWith(slot, u"tag:fin")) {
            // The count is not raised, so this slot stays free for the next load.
            slot.clear();
            return true;
        }
        count += 1;
    }
    s3d::String extra;
    // The buffer is full, so one more line is read just to tell whether text was cut off.
    if (!reader.readLine(extra)) return true;
    return extra.empty() || startsWith(extra, u"tag:fin");
}

s3d::String TextLines::getLines(int32_t n) {
    if (n < 1 || cursor >= capacity) return u"";
    s3d::String result;
    int32_t taken = 0;
    while (cursor < count && !lines[size_t(cursor)].empty() && taken < n) {
        if (taken > 0) result += u'\n';
        result += lines[size_t(cursor)];
        cursor += 1;
        taken += 1;
    }
    while (cursor < count && lines[size_t(cursor)].empty()) cursor += 1;
    return result;
}

s3d::String TextLines::peekLine() {
    const int32_t saved = cursor;
    s3d::String line = getLines(1);
    cursor = saved;
    return line;
}

s3d::String TextLines::joinAll() const {
    s3d::String all;
    for (int32_t i = 0; i < count; ++i) {
        all += lines[size_t(i)];
        all += u'\n';
    }
    return all;
}

s3d::String TextLines::getPart(int32_t k) {
    if (k < 1) return u"";
    const int32_t per = count / k;
    if (per < 1) return u"";
    const int32_t start = cursor;
    s3d::String text;
    do {
        // Moves the cursor by at least one slot while lines remain, so the loop ends. Called at
        // the end of the text, the page is a lone "\n".
        text += getLines(per);
        text += u'\n';
        if (cursor >= count) break;
        text += u'\n';
    } while (cursor - start < per);
    return text;
}
