// dns_domain.cpp -- DNS server domain working copies and host names.
#include "editors/dns_domain.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "config/dns.h"
#include "editors/record_text.h"

// Keeps an editable copy of one DNS domain whose hosts live in a vector of its own, apart from the
// record's host pointer. A record enters through the constructor that copies its hosts. The
// setters then cut each text to what its field holds, and the host setters bring the record's
// count back in line with the vector. MakeRecord turns the copy into a record again, with a
// separate host array.
void InitDnsHostEntry(dnss_host_rec* host)
{
    std::memset(host, 0, sizeof *host);
    host->options = DNSS_HOST_REVERSE;
}

CDnsDomain::CDnsDomain() : CDnsDomain(QStringLiteral("Unknown")) {}

CDnsDomain::CDnsDomain(const QString& name)
{
    dnss_domain_default(&m_Domain);
    SetName(name);
    // Cleared after the defaults are in, so the domain starts enabled whatever options they set.
    m_Domain.options &= ~DNSS_DOMAIN_DISABLED;
}

CDnsDomain::CDnsDomain(const dnss_domain_rec& record) : m_Domain(record)
{
    // The member copy took over the source's pointer too; dropping it keeps this object from
    // sharing an array it does not own.
    m_Domain.hosts = nullptr;
    // A null array or a count of zero or less gives 0, so the assign below copies an empty range.
    const int count = record.hosts && record.host_count > 0 ? record.host_count : 0;
    m_Hosts.assign(record.hosts, record.hosts + count);
    m_Domain.host_count = count;
}

QString CDnsDomain::GetName() const
{
    return RecordFieldText(m_Domain.name);
}

void CDnsDomain::SetName(const QString& name)
{
    SetRecordField(m_Domain.name, name.left(DNSS_DOMAIN_NAME_CHARS));
}

QString CDnsDomain::GetDescription() const
{
    return RecordFieldText(m_Domain.description);
}

void CDnsDomain::SetDescription(const QString& description)
{
    SetRecordField(m_Domain.description, description.left(DNSS_DESCRIPTION_CHARS));
}

QString CDnsDomain::GetMailExchanger(int index) const
{
    if (index < 0 || index >= DNSS_MAIL_EXCHANGERS)
        return QString();
    return RecordFieldText(m_Domain.mail_exchangers[index]);
}

void CDnsDomain::SetMailExchanger(int index, const QString& host)
{
    if (index >= 0 && index < DNSS_MAIL_EXCHANGERS)
        SetRecordField(m_Domain.mail_exchangers[index], host.left(DNSS_MAIL_EXCHANGER_CHARS));
}

void CDnsDomain::RemoveMailExchanger(int index)
{
    if (index < 0 || index >= DNSS_MAIL_EXCHANGERS)
        return;
    // Removing index 0 from a, b, c leaves b, c, c; the memset after the loop then empties the
    // last place.
    for (int i = index; i + 1 < DNSS_MAIL_EXCHANGERS; i++)
        std::memcpy(m_Domain.mail_exchangers[i], m_Domain.mail_exchangers[i + 1], sizeof m_Domain.mail_exchangers[i]);
    std::memset(m_Domain.mail_exchangers[DNSS_MAIL_EXCHANGERS - 1], 0, sizeof m_Domain.mail_exchangers[0]);
}

void CDnsDomain::SetDisabled(bool disabled)
{
    SetRecordBit(m_Domain.options, DNSS_DOMAIN_DISABLED, disabled);
}

// A negative index appends as well, since anything outside the present hosts takes the second
// branch.
void CDnsDomain::SetHost(int index, const dnss_host_rec& host)
{
    if (index >= 0 && index < GetHostCount())
        m_Hosts[static_cast<size_t>(index)] = host;
    else
        m_Hosts.push_back(host);
    m_Domain.host_count = GetHostCount();
}

void CDnsDomain::SetHosts(std::vector<dnss_host_rec> hosts)
{
    m_Hosts = std::move(hosts);
    m_Domain.host_count = GetHostCount();
}

void CDnsDomain::Tidy()
{
    SetName(GetName());
    SetDescription(GetDescription());
    // The names are gathered before any is written back: a, empty, b becomes a, b, empty, the
    // unused entries clearing the places left over.
    QString hosts[DNSS_MAIL_EXCHANGERS];
    int count = 0;
    for (int i = 0; i < DNSS_MAIL_EXCHANGERS; i++)
        if (const QString host = GetMailExchanger(i); !host.isEmpty())
            hosts[count++] = host;
    for (int i = 0; i < DNSS_MAIL_EXCHANGERS; i++)
        SetMailExchanger(i, hosts[i]);
}

bool CDnsDomain::MakeRecord(dnss_domain_rec* record) const
{
    // Stays null for a domain without hosts. Otherwise the array is allocated before the record is
    // written, so a failure leaves the record as it was; on success the caller has to free it.
    dnss_host_rec* hosts = nullptr;
    if (!m_Hosts.empty()) {
        hosts = static_cast<dnss_host_rec*>(std::malloc(m_Hosts.size() * sizeof(dnss_host_rec)));
        if (!hosts)
            return false;
        std::memcpy(hosts, m_Hosts.data(), m_Hosts.size() * sizeof(dnss_host_rec));
    }
    *record = m_Domain;
    record->host_count = GetHostCount();
    record->hosts = hosts;
    return true;
}

void ParseDnsAliases(const QString& text, QString aliases[2])
{
    auto separator = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char(',') || c == QLatin1Char('\t'); };
    auto skip_blanks = [](const QString& s) {
        qsizetype i = 0;
        while (i < s.size() && s[i].isSpace())
            i++;
        return s.mid(i);
    };
    // Blanks before the first name count as nothing, as those after a separator do.
    QString rest = skip_blanks(text);
    int taken = 0;
    // With "a, b c" the first pass takes a and leaves "b c", the second takes b, and c is dropped.
    while (taken < 2) {
        qsizetype p = 0;
        while (p < rest.size() && !separator(rest[p]))
            p++;
        if (p == rest.size())
            break;
        aliases[taken++] = rest.left(p);
        rest = skip_blanks(rest.mid(p + 1));
    }
    // No separator followed the last name, so it is still in the rest; empty text ends up here too
    // and gives an empty alias.
    if (taken < 2)
        aliases[taken++] = rest;
    // Clears whatever the caller's array held before when only one name was given.
    while (taken < 2)
        aliases[taken++].clear();
}
