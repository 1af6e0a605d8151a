#include "platform/notifications/LocalNotifications.h"

#include <cstdio>
#include <fstream>

namespace platform {
namespace {

std::string OneLine(std::string text) {
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

}  // namespace

void FileNotificationScheduler::CancelAll() {
    m_planned.clear();
    Changed();
}

void FileNotificationScheduler::Schedule(const LocalNotification& notification) {
    m_planned.push_back(notification);
    Changed();
}

void FileNotificationScheduler::Changed() {
    if (m_changeRuns > 0) {
        m_unwritten = true;
        return;
    }
    Write();
}

void FileNotificationScheduler::EndChanges() {
    if (m_changeRuns == 0 || --m_changeRuns > 0 || !m_unwritten) return;
    m_unwritten = false;
    Write();
}

bool FileNotificationScheduler::Write() const {
    const std::string temporary = m_path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        for (const LocalNotification& n : m_planned)
            out << n.fireTime << '\t' << n.repeatUnit << '\t' << OneLine(n.infoKey) << '='
                << OneLine(n.infoValue) << '\t' << OneLine(n.timeZone) << '\t' << OneLine(n.sound) << '\t'
                << OneLine(n.alertAction) << '\t' << OneLine(n.alertBody) << '\n';
        out.flush();
        if (!out) {
            std::remove(temporary.c_str());
            std::fprintf(stderr, "notifications: \"%s\" could not be written\n", m_path.c_str());
            return false;
        }
    }
    if (std::rename(temporary.c_str(), m_path.c_str()) != 0) {
        std::remove(temporary.c_str());
        std::fprintf(stderr, "notifications: \"%s\" could not be replaced\n", m_path.c_str());
        return false;
    }
    return true;
}

std::vector<std::string> FileNotificationScheduler::ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace platform
