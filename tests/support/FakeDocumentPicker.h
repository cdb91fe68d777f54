#pragma once

#include "platform/DocumentPicker.h"

#include <QList>
#include <optional>

// Answers the queued choices in order (none once they run out) and counts how often it was asked.
class FakeDocumentPicker final : public DocumentPicker
{
public:
    void queue(std::optional<UploadFile> answer) { m_answers.append(std::move(answer)); }
    int asked() const { return m_asked; }

    QCoro::Task<std::optional<UploadFile>> pickDocument(QString) override
    {
        ++m_asked;
        std::optional<UploadFile> answer = m_answers.isEmpty() ? std::nullopt : m_answers.takeFirst();
        co_return answer;
    }

private:
    QList<std::optional<UploadFile>> m_answers;
    int m_asked = 0;
};
