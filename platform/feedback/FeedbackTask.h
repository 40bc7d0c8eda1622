#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <curl/curl.h>

#include <variant>

// One node of a request file: the element's name and the task's field that holds its value.
struct XmlNodeMap {
    enum class Kind { Text = 0, Integer = 1, TextList = 2 };

    QString name;
    // The alternatives' order follows Kind.
    std::variant<QString*, int*, QStringList*> field;

    Kind kind() const { return static_cast<Kind>(field.index()); }
    // The values as they are written: a text, an integer in decimal, or one entry per list item.
    QStringList values() const;
    // Takes one element's text: replaces a text or an integer (0 when not a number), appends to a list.
    void read(const QString& text) const;
};

// One user feedback request: what the feedback form fills, writes as a request file (saveTo),
// and what the feedback sender reads back (loadFrom) and uploads as a multipart form (sendFeedback).
class FeedbackTask {
public:
    void setFeedbackUrl(const QString& url) { m_feedbackUrl = url; }
    void setBrandName(const QString& brand) { m_brandName = brand; }
    void setProduct(int productId) { m_productId = productId; }
    void setProductName(const QString& name) { m_productName = name; }
    void setProducVersion(const QString& version) { m_productVersion = version; }
    void setUserName(const QString& name) { m_userName = name; }
    void setAffiliateId(const QString& affiliateId) { m_affiliateId = affiliateId; }
    void setType(int type) { m_type = type; }
    void setLevel(int level) { m_level = level; }
    void setRateLevel(int rating) { m_rating = rating; }
    void setEmail(const QString& email) { m_email = email; }
    void setContent(const QString& content) { m_content = content; }
    void setLogFile(const QString& path) { m_logFile = path; }
    void addAttachment(const QString& path) { m_attachments.append(path); }
    void setSummary(const QString& summary) { m_summary = summary; }
    void setNeedSendNodes(const QStringList& names) { m_neededNodes = names; }

    // all == false: the needed nodes in their order (unknown names skipped, repeats kept);
    // all == true: every node in ascending order of name. withUrl appends "url" at the end.
    void getNeededNode(QList<XmlNodeMap>& nodes, bool withUrl, bool all);

    // The request file: the needed nodes in their order, then "url".
    bool saveTo(QByteArray& out);
    // Reads a request file; false (and nothing changed) when it is not well-formed XML.
    bool loadFrom(const QByteArray& data);

    static QString buildOSName();
    // Adds one form part per value of the needed nodes, "os" set to buildOSName(); a file node
    // uploads the file it names and is skipped when that cannot be read. False when curl refuses a part.
    bool buildPostData(curl_mime* mime);
    // Posts the form to the feedback URL; true when the server answered 200 to 298. Gives up on a
    // transfer under 1 KiB per second for 20 seconds, or not over within TransferLimits::timeLimitMs() of its size.
    bool sendFeedback();

private:
    QList<XmlNodeMap> nodeTable();

    QString m_feedbackUrl;
    QString m_brandName;
    int m_productId = 0;
    QString m_productName;
    QString m_productVersion;
    QString m_osName;
    QString m_userName;
    QString m_affiliateId;
    int m_type = 0;
    int m_level = 0;
    int m_rating = 0;
    QString m_email;
    QString m_content;
    QString m_logFile;
    QStringList m_attachments;
    QString m_summary;
    QStringList m_neededNodes;
};
