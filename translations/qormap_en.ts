<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>TAgentPropsForm</name>
    <message>
        <source>代理人面板</source>
        <translation>Agent Panel</translation>
    </message>
    <message>
        <source>属性</source>
        <translation>Property</translation>
    </message>
    <message>
        <source>数值</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>距离</source>
        <translation>Distance</translation>
    </message>
    <message>
        <source>这个代理人的备注</source>
        <translation>Note on this agent</translation>
    </message>
    <message>
        <source>目标</source>
        <translation>Target</translation>
    </message>
    <message>
        <source>星系</source>
        <translation>System</translation>
    </message>
    <message>
        <source>跳跃数</source>
        <translation>Jumps</translation>
    </message>
    <message>
        <source>复制数值</source>
        <translation>Copy Value</translation>
    </message>
    <message>
        <source>添加到我的代理人</source>
        <translation>Add to My Agents</translation>
    </message>
    <message>
        <source>相关信息</source>
        <translation>Related</translation>
    </message>
    <message>
        <source>公司信息</source>
        <translation>Corporation Page</translation>
    </message>
    <message>
        <source>势力信息</source>
        <translation>Faction Page</translation>
    </message>
</context>
<context>
    <name>TCIRSform</name>
    <message>
        <source>星域中最近的星系</source>
        <translation>Closest Systems in Regions</translation>
    </message>
    <message>
        <source>包含市场</source>
        <translation>With market</translation>
    </message>
    <message>
        <source>搜索</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>计划航线</source>
        <translation>Plan Route</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>星域</source>
        <translation>Region</translation>
    </message>
    <message>
        <source>星系</source>
        <translation>System</translation>
    </message>
    <message>
        <source>跳数</source>
        <translation>Jumps</translation>
    </message>
    <message>
        <source>安全等级</source>
        <translation>Security</translation>
    </message>
    <message>
        <source>空间站</source>
        <translation>Station</translation>
    </message>
</context>
<context>
    <name>TDialogForm</name>
    <message>
        <source>信息</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>是(&amp;Y)</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>否(&amp;N)</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>不要再次询问</source>
        <translation>Do not ask again</translation>
    </message>
</context>
<context>
    <name>TExcludeForm</name>
    <message>
        <source>排除星系</source>
        <translation>Excluded Systems</translation>
    </message>
    <message>
        <source>避免</source>
        <translation>Avoid</translation>
    </message>
    <message>
        <source>排除</source>
        <translation>Exclude</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>星系</source>
        <translation>System</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>原因</source>
        <translation>Reason</translation>
    </message>
</context>
<context>
    <name>TGalaxy</name>
    <message>
        <source>载入分组..</source>
        <translation>Loading groups..</translation>
    </message>
    <message>
        <source>载入势力..</source>
        <translation>Loading factions..</translation>
    </message>
    <message>
        <source>载入公司..</source>
        <translation>Loading corporations..</translation>
    </message>
    <message>
        <source>载入部门..</source>
        <translation>Loading divisions..</translation>
    </message>
    <message>
        <source>载入设施..</source>
        <translation>Loading facilities..</translation>
    </message>
    <message>
        <source>载入服务..</source>
        <translation>Loading services..</translation>
    </message>
    <message>
        <source>载入植入体..</source>
        <translation>Loading implants..</translation>
    </message>
    <message>
        <source>载入星域..</source>
        <translation>Loading regions..</translation>
    </message>
    <message>
        <source>载入星座..</source>
        <translation>Loading constellations..</translation>
    </message>
    <message>
        <source>载入星系..</source>
        <translation>Loading systems..</translation>
    </message>
</context>
<context>
    <name>TLoadHandlers</name>
    <message>
        <source>%1 跳跃 已载入</source>
        <translation>%1 jumps loaded</translation>
    </message>
    <message>
        <source>%1 星系 / %2 跳跃 已载入</source>
        <translation>%1 systems / %2 jumps loaded</translation>
    </message>
    <message>
        <source>工作中..</source>
        <translation>Working..</translation>
    </message>
</context>
<context>
    <name>TLoadRouteForm</name>
    <message>
        <source>载入航线</source>
        <translation>Load Route</translation>
    </message>
    <message>
        <source>描述</source>
        <translation>Description</translation>
    </message>
    <message>
        <source>起点</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>终点</source>
        <translation>End</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>语言 / Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>中文</source>
        <translation>Chinese</translation>
    </message>
    <message>
        <source>英文</source>
        <translation>English</translation>
    </message>
    <message>
        <source>新的语言在重新启动 QOR MAP 后生效。</source>
        <translation>The new language applies when QOR MAP is started again.</translation>
    </message>
    <message>
        <source>重置星图</source>
        <translation>Reset Map</translation>
    </message>
    <message>
        <source>重置星图为100%</source>
        <translation>Reset the map to 100%</translation>
    </message>
    <message>
        <source>星系</source>
        <translation>System</translation>
    </message>
    <message>
        <source>代理人</source>
        <translation>Agent</translation>
    </message>
    <message>
        <source>空间站</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>配置QOR客户端</source>
        <translation>QOR Client Setup</translation>
    </message>
    <message>
        <source>放大</source>
        <translation>Zoom In</translation>
    </message>
    <message>
        <source>放大星图</source>
        <translation>Zoom the map in</translation>
    </message>
    <message>
        <source>缩小</source>
        <translation>Zoom Out</translation>
    </message>
    <message>
        <source>缩小星图</source>
        <translation>Zoom the map out</translation>
    </message>
    <message>
        <source>星域中最近的星系</source>
        <translation>Closest Systems in Regions</translation>
    </message>
    <message>
        <source>查找星域中最近的星系</source>
        <translation>Find the closest systems in regions</translation>
    </message>
    <message>
        <source>平面星图</source>
        <translation>2D Map</translation>
    </message>
    <message>
        <source>显示 / 隐藏星图窗口</source>
        <translation>Show / hide the map window</translation>
    </message>
    <message>
        <source>星系面板</source>
        <translation>System Panel</translation>
    </message>
    <message>
        <source>航线面板</source>
        <translation>Route Panel</translation>
    </message>
    <message>
        <source>默认版面</source>
        <translation>Default Layout</translation>
    </message>
    <message>
        <source>窗口定位使用默认版面</source>
        <translation>Place the windows in the default layout</translation>
    </message>
    <message>
        <source>浮动窗口风格</source>
        <translation>Floating Windows</translation>
    </message>
    <message>
        <source>多文档界面风格</source>
        <translation>Windows in One Frame</translation>
    </message>
    <message>
        <source>支持我们！</source>
        <translation>Support Us!</translation>
    </message>
    <message>
        <source>显示 / 隐藏星域</source>
        <translation>Show / Hide Regions</translation>
    </message>
    <message>
        <source>管理星系分组</source>
        <translation>System Groups</translation>
    </message>
    <message>
        <source>管理空间站分组</source>
        <translation>Station Groups</translation>
    </message>
    <message>
        <source>星图颜色</source>
        <translation>Map Colours</translation>
    </message>
    <message>
        <source>改变星图颜色</source>
        <translation>Change the map&apos;s colours</translation>
    </message>
    <message>
        <source>检查版本更新</source>
        <translation>Check for Updates</translation>
    </message>
    <message>
        <source>立体星图</source>
        <translation>3D Map</translation>
    </message>
    <message>
        <source>星域中央星系</source>
        <translation>Region Central Systems</translation>
    </message>
    <message>
        <source>文件</source>
        <translation>File</translation>
    </message>
    <message>
        <source>退出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>星图</source>
        <translation>Map</translation>
    </message>
    <message>
        <source>缩放</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>航线</source>
        <translation>Route</translation>
    </message>
    <message>
        <source>搜索</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>工具</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>窗口</source>
        <translation>Window</translation>
    </message>
    <message>
        <source>窗口风格</source>
        <translation>Window Style</translation>
    </message>
    <message>
        <source>帮助</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>调试</source>
        <translation>Debug</translation>
    </message>
    <message>
        <source>宇宙尺寸</source>
        <translation>Universe Size</translation>
    </message>
    <message>
        <source>查找星系 (Ctrl+F)</source>
        <translation>Find system (Ctrl+F)</translation>
    </message>
    <message>
        <source>查找星系</source>
        <translation>Find System</translation>
    </message>
    <message>
        <source>显示跳跃</source>
        <translation>Show Jumps</translation>
    </message>
    <message>
        <source>在星图上显示所有跳跃</source>
        <translation>Show every jump on the map</translation>
    </message>
    <message>
        <source>显示星座范围</source>
        <translation>Show Constellation Bounds</translation>
    </message>
    <message>
        <source>以方框表示星座范围</source>
        <translation>Draw a box around each constellation</translation>
    </message>
    <message>
        <source>始终显示名称</source>
        <translation>Always Show Names</translation>
    </message>
    <message>
        <source>始终显示星系名称</source>
        <translation>Always show system names</translation>
    </message>
    <message>
        <source>智能显示名称</source>
        <translation>Smart Names</translation>
    </message>
    <message>
        <source>智能显示星系名称</source>
        <translation>Show system names where they fit</translation>
    </message>
    <message>
        <source>隐藏名称</source>
        <translation>Hide Names</translation>
    </message>
    <message>
        <source>不显示星系名称</source>
        <translation>Do not show system names</translation>
    </message>
    <message>
        <source>星域颜色标识星系</source>
        <translation>Systems in Region Colours</translation>
    </message>
    <message>
        <source>使用星域的颜色来标识星系</source>
        <translation>Colour systems by their region</translation>
    </message>
    <message>
        <source>安全等级标识星系颜色</source>
        <translation>Systems in Security Colours</translation>
    </message>
    <message>
        <source>使用安全等级颜色来标识星系</source>
        <translation>Colour systems by their security</translation>
    </message>
    <message>
        <source>跳跃类型颜色来标识跳跃</source>
        <translation>Jumps in Type Colours</translation>
    </message>
    <message>
        <source>使用跳跃类型的颜色来标识跳跃</source>
        <translation>Colour jumps by their type</translation>
    </message>
    <message>
        <source>安全等级颜色来标识跳跃</source>
        <translation>Jumps in Security Colours</translation>
    </message>
    <message>
        <source>使用安全等级颜色来标识跳跃</source>
        <translation>Colour jumps by security</translation>
    </message>
    <message>
        <source>显示全部航线</source>
        <translation>Zoom to Route</translation>
    </message>
    <message>
        <source>自动缩放到全部航线</source>
        <translation>Zoom to the whole route automatically</translation>
    </message>
    <message>
        <source>显示航标</source>
        <translation>Show Waypoints</translation>
    </message>
    <message>
        <source>始终显示全部航标</source>
        <translation>Always show every waypoint</translation>
    </message>
    <message>
        <source>平移星图</source>
        <translation>Pan Map</translation>
    </message>
    <message>
        <source>使用平移鼠标</source>
        <translation>The mouse pans the map</translation>
    </message>
    <message>
        <source>选择缩放</source>
        <translation>Zoom Box</translation>
    </message>
    <message>
        <source>使用选择缩放矩形鼠标</source>
        <translation>The mouse draws a box to zoom to</translation>
    </message>
    <message>
        <source>最短航线</source>
        <translation>Shortest Route</translation>
    </message>
    <message>
        <source>高安全等级航线</source>
        <translation>Prefer High Security</translation>
    </message>
    <message>
        <source>低安全等级航线</source>
        <translation>Prefer Low Security</translation>
    </message>
    <message>
        <source>星系选择标识</source>
        <translation>Mark Hovered System</translation>
    </message>
    <message>
        <source>圆形标识被选择的星系</source>
        <translation>Circle the system under the mouse</translation>
    </message>
    <message>
        <source>显示人物位置</source>
        <translation>Show Characters</translation>
    </message>
    <message>
        <source>我的空间站</source>
        <translation>My Stations</translation>
    </message>
    <message>
        <source>显示我的空间站信息</source>
        <translation>Show my stations</translation>
    </message>
    <message>
        <source>星域选择标识</source>
        <translation>Mark Hovered Region</translation>
    </message>
    <message>
        <source>精确优化</source>
        <translation>Exact optimisation</translation>
    </message>
    <message>
        <source>优化航线时求证最优顺序</source>
        <translation>Prove the best waypoint order when optimising</translation>
    </message>
</context>
<context>
    <name>TMapForm</name>
    <message>
        <source>平面星图</source>
        <translation>2D Map</translation>
    </message>
    <message>
        <source>设为起点</source>
        <translation>Set as Start</translation>
    </message>
    <message>
        <source>设为终点</source>
        <translation>Set as End</translation>
    </message>
    <message>
        <source>添加航标</source>
        <translation>Add Waypoint</translation>
    </message>
    <message>
        <source>添加到排除列表</source>
        <translation>Add to Exclusions</translation>
    </message>
    <message>
        <source>从排除列表删除</source>
        <translation>Remove from Exclusions</translation>
    </message>
    <message>
        <source>显示星系</source>
        <translation>Show System</translation>
    </message>
    <message>
        <source>显示星域</source>
        <translation>Show Region</translation>
    </message>
    <message>
        <source>仅显示本星域</source>
        <translation>Show Only This Region</translation>
    </message>
    <message>
        <source>不显示本星域</source>
        <translation>Hide This Region</translation>
    </message>
    <message>
        <source>显示所有星域</source>
        <translation>Show All Regions</translation>
    </message>
    <message>
        <source>重置星图</source>
        <translation>Reset Map</translation>
    </message>
    <message>
        <source>将 %1 设为起点</source>
        <translation>Set %1 as start</translation>
    </message>
    <message>
        <source>将 %1 设为终点</source>
        <translation>Set %1 as end</translation>
    </message>
    <message>
        <source>将 %1 添加为航标</source>
        <translation>Add %1 as waypoint</translation>
    </message>
</context>
<context>
    <name>TQORPathForm</name>
    <message>
        <source>指定QOR客户端安装路径</source>
        <translation>Choose the QOR Client&apos;s Folder</translation>
    </message>
    <message>
        <source>QOR客户端 (qor.exe);;应用程序 (*.exe);;所有文件 (*)</source>
        <translation>QOR client (qor.exe);;Programs (*.exe);;All files (*)</translation>
    </message>
    <message>
        <source>QOR客户端安装路径</source>
        <translation>QOR Client Folders</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>显示以下人物</source>
        <translation>Show these characters</translation>
    </message>
    <message>
        <source>扫描最近</source>
        <translation>Scan the last</translation>
    </message>
    <message>
        <source>天</source>
        <translation>days</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>TRegion3dForm</name>
    <message>
        <source>立体星图</source>
        <translation>3D Map</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>显示星系名</source>
        <translation>Show system names</translation>
    </message>
    <message>
        <source>星座内</source>
        <translation>In constellation</translation>
    </message>
    <message>
        <source>显示星座内跳跃</source>
        <translation>Show jumps within constellations</translation>
    </message>
    <message>
        <source>星座间</source>
        <translation>Between constellations</translation>
    </message>
    <message>
        <source>显示星座间跳跃</source>
        <translation>Show jumps between constellations</translation>
    </message>
    <message>
        <source>星域间</source>
        <translation>Between regions</translation>
    </message>
    <message>
        <source>显示星域间跳跃</source>
        <translation>Show jumps between regions</translation>
    </message>
    <message>
        <source>航线</source>
        <translation>Route</translation>
    </message>
    <message>
        <source>显示航线</source>
        <translation>Show the route</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>重置视角</source>
        <translation>Reset the view</translation>
    </message>
    <message>
        <source>在平面星图上选择</source>
        <translation>Select on the 2D map</translation>
    </message>
    <message>
        <source>添加到航线</source>
        <translation>Add to Route</translation>
    </message>
</context>
<context>
    <name>TRegionCentralForm</name>
    <message>
        <source>星域中央星系</source>
        <translation>Region Central Systems</translation>
    </message>
    <message>
        <source>星域</source>
        <translation>Region</translation>
    </message>
    <message>
        <source>中央星系</source>
        <translation>Central system</translation>
    </message>
    <message>
        <source>平均跳数</source>
        <translation>Average jumps</translation>
    </message>
    <message>
        <source>星系数</source>
        <translation>Systems</translation>
    </message>
    <message>
        <source>仅显示有市场的</source>
        <translation>Only with markets</translation>
    </message>
    <message>
        <source>依据</source>
        <translation>By</translation>
    </message>
    <message>
        <source>重新计算</source>
        <translation>Recalculate</translation>
    </message>
    <message>
        <source>星系</source>
        <translation>System</translation>
    </message>
    <message>
        <source>跳数</source>
        <translation>Jumps</translation>
    </message>
    <message>
        <source>在星图上选择星系</source>
        <translation>Select the system on the map</translation>
    </message>
    <message>
        <source>添加星系到航线</source>
        <translation>Add the system to the route</translation>
    </message>
    <message>
        <source>分析本星系的星域中最近星系</source>
        <translation>Closest systems in regions from this system</translation>
    </message>
</context>
<context>
    <name>TRouteForm</name>
    <message>
        <source>航线面板</source>
        <translation>Route Panel</translation>
    </message>
    <message>
        <source>航线</source>
        <translation>Route</translation>
    </message>
    <message>
        <source>排除列表</source>
        <translation>Exclusions</translation>
    </message>
    <message>
        <source>删除所有航标</source>
        <translation>Remove All Waypoints</translation>
    </message>
    <message>
        <source>保存航线</source>
        <translation>Save Route</translation>
    </message>
    <message>
        <source>载入航线</source>
        <translation>Load Route</translation>
    </message>
    <message>
        <source>优化航线</source>
        <translation>Optimise Route</translation>
    </message>
    <message>
        <source>计算和显示航线</source>
        <translation>Calculate and show the route</translation>
    </message>
    <message>
        <source>显示航线</source>
        <translation>Show the route</translation>
    </message>
    <message>
        <source>清除航线</source>
        <translation>Clear Route</translation>
    </message>
    <message>
        <source>星系</source>
        <translation>System</translation>
    </message>
    <message>
        <source>安全等级</source>
        <translation>Security</translation>
    </message>
    <message>
        <source>类型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>原因</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>在地图上显示</source>
        <translation>Show on Map</translation>
    </message>
    <message>
        <source>加入排除列表</source>
        <translation>Add to Exclusions</translation>
    </message>
    <message>
        <source>复制航线</source>
        <translation>Copy Route</translation>
    </message>
</context>
<context>
    <name>TSearchAgentForm</name>
    <message>
        <source>代理人搜索</source>
        <translation>Agent Search</translation>
    </message>
    <message>
        <source>搜索</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>我的代理人</source>
        <translation>My agents</translation>
    </message>
    <message>
        <source>没有找到</source>
        <translation>Not found</translation>
    </message>
    <message>
        <source>设为起点</source>
        <translation>Set as Start</translation>
    </message>
    <message>
        <source>设为终点</source>
        <translation>Set as End</translation>
    </message>
    <message>
        <source>添加航标</source>
        <translation>Add Waypoint</translation>
    </message>
    <message>
        <source>在星图上选择</source>
        <translation>Select on Map</translation>
    </message>
    <message>
        <source>相关信息</source>
        <translation>Related</translation>
    </message>
    <message>
        <source>公司信息</source>
        <translation>Corporation Page</translation>
    </message>
    <message>
        <source>势力信息</source>
        <translation>Faction Page</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>势力</source>
        <translation>Faction</translation>
    </message>
    <message>
        <source>公司</source>
        <translation>Corporation</translation>
    </message>
    <message>
        <source>部门</source>
        <translation>Division</translation>
    </message>
    <message>
        <source>星域</source>
        <translation>Region</translation>
    </message>
    <message>
        <source>星座</source>
        <translation>Constellation</translation>
    </message>
    <message>
        <source>等级</source>
        <translation>Level</translation>
    </message>
    <message>
        <source>质量</source>
        <translation>Quality</translation>
    </message>
    <message>
        <source>安全等级</source>
        <translation>Security</translation>
    </message>
    <message>
        <source>声望</source>
        <translation>Standing</translation>
    </message>
    <message>
        <source>相对于</source>
        <translation>Relative to</translation>
    </message>
    <message>
        <source>植入体奖励</source>
        <translation>Implant reward</translation>
    </message>
    <message>
        <source>且</source>
        <translation>and</translation>
    </message>
    <message>
        <source>或</source>
        <translation>or</translation>
    </message>
    <message>
        <source>重设</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;#&quot; style=&quot;color: navy&quot;&gt;请协助我们完善植入体数据库，点击这里进入&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;#&quot; style=&quot;color: navy&quot;&gt;Help us complete the implant database: click here&lt;/a&gt;</translation>
    </message>
    <message>
        <source>当前选择星系</source>
        <translation>Selected system</translation>
    </message>
    <message>
        <source>将 %1 设为起点</source>
        <translation>Set %1 as start</translation>
    </message>
    <message>
        <source>将 %1 设为终点</source>
        <translation>Set %1 as end</translation>
    </message>
    <message>
        <source>将 %1 添加为航标</source>
        <translation>Add %1 as waypoint</translation>
    </message>
</context>
<context>
    <name>TSearchCommon</name>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
</context>
<context>
    <name>TSearchForm</name>
    <message>
        <source>星系搜索</source>
        <translation>System Search</translation>
    </message>
    <message>
        <source>星系</source>
        <translation>System</translation>
    </message>
    <message>
        <source>组</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>注释</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>星域</source>
        <translation>Region</translation>
    </message>
    <message>
        <source>星座</source>
        <translation>Constellation</translation>
    </message>
    <message>
        <source>任何组</source>
        <translation>Any group</translation>
    </message>
    <message>
        <source>归属于：</source>
        <translation>Member of:</translation>
    </message>
    <message>
        <source>或</source>
        <translation>or</translation>
    </message>
    <message>
        <source>且</source>
        <translation>and</translation>
    </message>
    <message>
        <source>全部注释</source>
        <translation>All notes</translation>
    </message>
    <message>
        <source>包含</source>
        <translation>Contains</translation>
    </message>
    <message>
        <source>安全等级</source>
        <translation>Security</translation>
    </message>
    <message>
        <source>没有找到</source>
        <translation>Not found</translation>
    </message>
    <message>
        <source>设为起点</source>
        <translation>Set as Start</translation>
    </message>
    <message>
        <source>设为终点</source>
        <translation>Set as End</translation>
    </message>
    <message>
        <source>添加航标</source>
        <translation>Add Waypoint</translation>
    </message>
    <message>
        <source>在星图上选择</source>
        <translation>Select on Map</translation>
    </message>
    <message>
        <source>将 %1 设为起点</source>
        <translation>Set %1 as start</translation>
    </message>
    <message>
        <source>将 %1 设为终点</source>
        <translation>Set %1 as end</translation>
    </message>
    <message>
        <source>将 %1 添加为航标</source>
        <translation>Add %1 as waypoint</translation>
    </message>
</context>
<context>
    <name>TShowRegionForm</name>
    <message>
        <source>隐藏 / 显示星域</source>
        <translation>Hide / Show Regions</translation>
    </message>
    <message>
        <source>隐藏全部</source>
        <translation>Hide All</translation>
    </message>
    <message>
        <source>显示全部</source>
        <translation>Show All</translation>
    </message>
    <message>
        <source>反向选择</source>
        <translation>Invert</translation>
    </message>
    <message>
        <source>改变颜色</source>
        <translation>Change Colour</translation>
    </message>
    <message>
        <source>使用颜色</source>
        <translation>Use colour</translation>
    </message>
</context>
<context>
    <name>TStationPropsForm</name>
    <message>
        <source>空间站面板</source>
        <translation>Station Panel</translation>
    </message>
    <message>
        <source>属性</source>
        <translation>Property</translation>
    </message>
    <message>
        <source>数值</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>服务</source>
        <translation>Services</translation>
    </message>
    <message>
        <source>代理人</source>
        <translation>Agent</translation>
    </message>
    <message>
        <source>距离</source>
        <translation>Distance</translation>
    </message>
    <message>
        <source>分组和备注</source>
        <translation>Groups and Note</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>等级</source>
        <translation>Level</translation>
    </message>
    <message>
        <source>质量</source>
        <translation>Quality</translation>
    </message>
    <message>
        <source>至</source>
        <translation>To</translation>
    </message>
    <message>
        <source>星系</source>
        <translation>System</translation>
    </message>
    <message>
        <source>跳跃数</source>
        <translation>Jumps</translation>
    </message>
    <message>
        <source>分组</source>
        <translation>Groups</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>复制数值</source>
        <translation>Copy Value</translation>
    </message>
</context>
<context>
    <name>TStationSearchForm</name>
    <message>
        <source>空间站搜索</source>
        <translation>Station Search</translation>
    </message>
    <message>
        <source>搜索</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>我的空间站</source>
        <translation>My Stations</translation>
    </message>
    <message>
        <source>没有找到</source>
        <translation>Not found</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>公司</source>
        <translation>Corporation</translation>
    </message>
    <message>
        <source>星域</source>
        <translation>Region</translation>
    </message>
    <message>
        <source>星座</source>
        <translation>Constellation</translation>
    </message>
    <message>
        <source>安全等级</source>
        <translation>Security</translation>
    </message>
    <message>
        <source>服务（始终且）</source>
        <translation>Services (all of them)</translation>
    </message>
    <message>
        <source>相对于</source>
        <translation>Relative to</translation>
    </message>
    <message>
        <source>且</source>
        <translation>and</translation>
    </message>
    <message>
        <source>或</source>
        <translation>or</translation>
    </message>
    <message>
        <source>重置</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>已选择的星系</source>
        <translation>Selected system</translation>
    </message>
</context>
<context>
    <name>TSystemColorForm</name>
    <message>
        <source>星系颜色</source>
        <translation>System Colours</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>颜色</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>双击名称修改</source>
        <translation>Double-click a name to change it</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>默认</source>
        <translation>Default</translation>
    </message>
</context>
<context>
    <name>TSystemProps</name>
    <message>
        <source>星系面板</source>
        <translation>System Panel</translation>
    </message>
    <message>
        <source>属性</source>
        <translation>Property</translation>
    </message>
    <message>
        <source>数值</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>跳跃</source>
        <translation>Jumps</translation>
    </message>
    <message>
        <source>分组</source>
        <translation>Groups</translation>
    </message>
    <message>
        <source>空间站</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>代理人</source>
        <translation>Agent</translation>
    </message>
    <message>
        <source>星系</source>
        <translation>System</translation>
    </message>
    <message>
        <source>安全等级</source>
        <translation>Security</translation>
    </message>
    <message>
        <source>星域</source>
        <translation>Region</translation>
    </message>
    <message>
        <source>势力</source>
        <translation>Faction</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>公司</source>
        <translation>Corporation</translation>
    </message>
    <message>
        <source>组</source>
        <translation>Group</translation>
    </message>
    <message>
        <source>等级</source>
        <translation>Level</translation>
    </message>
    <message>
        <source>质量</source>
        <translation>Quality</translation>
    </message>
    <message>
        <source>部门</source>
        <translation>Division</translation>
    </message>
    <message>
        <source>在星图上选择</source>
        <translation>Select on Map</translation>
    </message>
    <message>
        <source>添加航标</source>
        <translation>Add Waypoint</translation>
    </message>
    <message>
        <source>添加到排除列表</source>
        <translation>Add to Exclusions</translation>
    </message>
    <message>
        <source>复制数值</source>
        <translation>Copy Value</translation>
    </message>
    <message>
        <source>相关信息</source>
        <translation>Related</translation>
    </message>
    <message>
        <source>公司信息</source>
        <translation>Corporation Page</translation>
    </message>
    <message>
        <source>势力信息</source>
        <translation>Faction Page</translation>
    </message>
</context>
<context>
    <name>TimplantUpdateForm</name>
    <message>
        <source>植入体管理</source>
        <translation>Implants</translation>
    </message>
    <message>
        <source>下表列出了各公司的代理人任务所奖励的植入体。</source>
        <translation>The table lists the implants that each corporation&apos;s agents give as mission rewards.</translation>
    </message>
    <message>
        <source>如果您发现某个公司奖励的植入体不在表中，请选中该公司，点击“这个公司提供植入体”向我们报告。</source>
        <translation>If a corporation gives an implant that is not in the table, select the corporation and click &quot;This corporation gives implants&quot; to tell us.</translation>
    </message>
    <message>
        <source>如果您认为某项数据有误，请选中它，点击“我怀疑此项数据”。</source>
        <translation>If you think an entry is wrong, select it and click &quot;I doubt this entry&quot;.</translation>
    </message>
    <message>
        <source>列表</source>
        <translation>List</translation>
    </message>
    <message>
        <source>列表形式显示</source>
        <translation>Show as a list</translation>
    </message>
    <message>
        <source>树型</source>
        <translation>Tree</translation>
    </message>
    <message>
        <source>树型结构显示</source>
        <translation>Show as a tree</translation>
    </message>
    <message>
        <source>公司</source>
        <translation>Corporation</translation>
    </message>
    <message>
        <source>植入体</source>
        <translation>Implant</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>这个公司提供植入体</source>
        <translation>This corporation gives implants</translation>
    </message>
    <message>
        <source>我怀疑此项数据</source>
        <translation>I doubt this entry</translation>
    </message>
</context>
<context>
    <name>TmanageGroupsForm</name>
    <message>
        <source>分组管理</source>
        <translation>Groups</translation>
    </message>
    <message>
        <source>新建</source>
        <translation>New</translation>
    </message>
    <message>
        <source>编辑</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>设定颜色</source>
        <translation>Set Colour</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>关闭</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>管理分组：星系</source>
        <translation>Groups: Systems</translation>
    </message>
    <message>
        <source>管理分组：空间站</source>
        <translation>Groups: Stations</translation>
    </message>
</context>
<context>
    <name>TreportImplantForm</name>
    <message>
        <source>报告植入体奖励</source>
        <translation>Report Implant Reward</translation>
    </message>
    <message>
        <source>植入体描述</source>
        <translation>Implant description</translation>
    </message>
    <message>
        <source>已知的插件：</source>
        <translation>Known implants:</translation>
    </message>
    <message>
        <source>未知</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>奖励（可选）：</source>
        <translation>Reward (optional):</translation>
    </message>
    <message>
        <source>奖励：</source>
        <translation>Reward:</translation>
    </message>
    <message>
        <source>如：灵敏度 +2%</source>
        <translation>e.g. Perception +2%</translation>
    </message>
    <message>
        <source>提交</source>
        <translation>Submit</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>公司：</source>
        <translation>Corporation:</translation>
    </message>
    <message>
        <source>代理人等级</source>
        <translation>Agent level</translation>
    </message>
</context>
<context>
    <name>analysis</name>
    <message>
        <source>已选择的星系</source>
        <translation>Selected system</translation>
    </message>
    <message>
        <source>星域中央星系跳跃统计</source>
        <translation>Jumps from the region&apos;s central system</translation>
    </message>
</context>
<context>
    <name>legend</name>
    <message>
        <source>跳跃数</source>
        <translation>Jumps</translation>
    </message>
    <message>
        <source>最高安全</source>
        <translation>Max sec</translation>
    </message>
    <message>
        <source>最低安全</source>
        <translation>Min sec</translation>
    </message>
    <message>
        <source>平均安全</source>
        <translation>Avg sec</translation>
    </message>
    <message>
        <source>比例</source>
        <translation>Scale</translation>
    </message>
</context>
<context>
    <name>routing</name>
    <message>
        <source>优化航线使用了%1秒</source>
        <translation>Route optimised in %1 s</translation>
    </message>
</context>
<context>
    <name>search</name>
    <message>
        <source>姓名</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>势力</source>
        <translation>Faction</translation>
    </message>
    <message>
        <source>公司</source>
        <translation>Corporation</translation>
    </message>
    <message>
        <source>部门</source>
        <translation>Division</translation>
    </message>
    <message>
        <source>等级</source>
        <translation>Level</translation>
    </message>
    <message>
        <source>质量</source>
        <translation>Quality</translation>
    </message>
    <message>
        <source>星系</source>
        <translation>System</translation>
    </message>
    <message>
        <source>空间站</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>跳越数</source>
        <translation>Jumps</translation>
    </message>
    <message>
        <source>安全等级</source>
        <translation>Security</translation>
    </message>
    <message>
        <source>声望</source>
        <translation>Standing</translation>
    </message>
    <message>
        <source>备注</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>找到 %1 个代理人</source>
        <translation>%1 agents found</translation>
    </message>
    <message>
        <source>任意</source>
        <translation>Any</translation>
    </message>
    <message>
        <source>等于</source>
        <translation>Equal to</translation>
    </message>
    <message>
        <source>大于</source>
        <translation>Above</translation>
    </message>
    <message>
        <source>小于</source>
        <translation>Below</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>星域</source>
        <translation>Region</translation>
    </message>
    <message>
        <source>跳跃数</source>
        <translation>Jumps</translation>
    </message>
    <message>
        <source>找到 %1 个空间站</source>
        <translation>%1 stations found</translation>
    </message>
    <message>
        <source>分组</source>
        <translation>Groups</translation>
    </message>
    <message>
        <source>星座</source>
        <translation>Constellation</translation>
    </message>
    <message>
        <source>排除</source>
        <translation>Exclude</translation>
    </message>
    <message>
        <source>被排除星系</source>
        <translation>Excluded system</translation>
    </message>
    <message>
        <source>被避免星系</source>
        <translation>Avoided system</translation>
    </message>
    <message>
        <source>没有找到</source>
        <translation>Not found</translation>
    </message>
    <message>
        <source>找到 %1 个结果</source>
        <translation>%1 results found</translation>
    </message>
</context>
<context>
    <name>startup</name>
    <message>
        <source>还没有宇宙数据。用下面任一命令创建 map.db，然后重新启动：
  生成演示宇宙：%1 --out %2
  导入 CSV 文件：%3 import --from 文件夹 --home %2</source>
        <translation>There is no universe yet. Make map.db with one of these commands, then start again:
  a generated demo universe: %1 --out %2
  CSV files imported: %3 import --from FOLDER --home %2</translation>
    </message>
</context>
</TS>
